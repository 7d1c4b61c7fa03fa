#include "platform/wininet/Handles.h"

#include <mutex>
#include <vector>

namespace wininet::detail {

namespace {

struct Slot {
  std::shared_ptr<HandleObject> object;
  uint32_t generation = 1;
};

struct HandleTable {
  std::mutex mutex;
  std::vector<Slot> slots;
  std::vector<uint32_t> freeSlots;
};

HandleTable& Table() {
  static HandleTable* table = new HandleTable;  // lives to the end of the process
  return *table;
}

[[nodiscard]] uintptr_t MakeId(uint32_t slot, uint32_t generation) {
  static_assert(sizeof(uintptr_t) == 8, "handle ids need 64-bit pointers");
  return (uintptr_t(generation) << 32) | uintptr_t(slot + 1);
}

[[nodiscard]] bool SplitId(HINTERNET handle, uint32_t& slot, uint32_t& generation) {
  const uintptr_t value = reinterpret_cast<uintptr_t>(handle);
  const uint32_t low = uint32_t(value & 0xFFFFFFFFu);
  if (low == 0) return false;
  slot = low - 1;
  generation = uint32_t(value >> 32);
  return true;
}

}  // namespace

HINTERNET RegisterHandle(std::shared_ptr<HandleObject> object) {
  HandleTable& t = Table();
  std::lock_guard lock(t.mutex);
  uint32_t slot;
  if (!t.freeSlots.empty()) {
    slot = t.freeSlots.back();
    t.freeSlots.pop_back();
  } else {
    slot = uint32_t(t.slots.size());
    t.slots.emplace_back();
  }
  Slot& s = t.slots[slot];
  object->id = reinterpret_cast<HINTERNET>(MakeId(slot, s.generation));
  s.object = std::move(object);
  return s.object->id;
}

std::shared_ptr<HandleObject> FindHandle(HINTERNET handle) {
  uint32_t slot, generation;
  if (!SplitId(handle, slot, generation)) return nullptr;
  HandleTable& t = Table();
  std::lock_guard lock(t.mutex);
  if (slot >= t.slots.size() || t.slots[slot].generation != generation) return nullptr;
  return t.slots[slot].object;
}

std::shared_ptr<HandleObject> UnregisterHandle(HINTERNET handle) {
  uint32_t slot, generation;
  if (!SplitId(handle, slot, generation)) return nullptr;
  HandleTable& t = Table();
  std::lock_guard lock(t.mutex);
  if (slot >= t.slots.size()) return nullptr;
  Slot& s = t.slots[slot];
  if (s.generation != generation || !s.object) return nullptr;
  std::shared_ptr<HandleObject> object = std::move(s.object);
  s.object.reset();
  if (++s.generation == 0) s.generation = 1;
  t.freeSlots.push_back(slot);
  return object;
}

void Report(HandleObject& handle, DWORD status, const void* info, DWORD infoLength) {
  INTERNET_STATUS_CALLBACK callback = handle.callback.load();
  if (callback == nullptr || callback == INTERNET_INVALID_STATUS_CALLBACK || handle.context == 0)
    return;
  callback(handle.id, handle.context, status, const_cast<void*>(info), infoLength);
}

Session::Session() : HandleObject(hkSession) {
  static std::once_flag curlReady;
  std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  multi = curl_multi_init();
}

Session::~Session() {
  if (multi) curl_multi_cleanup(multi);
}

}  // namespace wininet::detail
