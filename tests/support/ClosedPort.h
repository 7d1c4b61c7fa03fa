// A port on 127.0.0.1 that nothing listens on: bound once to learn a free number, then closed.
#pragma once

namespace testsupport {

[[nodiscard]] int ClosedPort();

}  // namespace testsupport
