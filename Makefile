# The two commands a new user needs: `make demo` and `make test`. `make bench` runs the benchmarks.
JOBS ?= $(shell nproc)

.PHONY: all setup demo test bench fuzz clean

all: test

setup:
	@bash scripts/setup

test: setup
	@cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSEL_SANITIZE=ON -DTESSEL_TESTS=ON >/dev/null
	@cmake --build build -j $(JOBS)
	@cd build && ctest --output-on-failure -j $(JOBS) --timeout 300

demo: setup
	@cmake -S . -B build-demo -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSEL_TESTS=OFF >/dev/null
	@cmake --build build-demo -j $(JOBS)
	@if [ -x build-demo/demo/TesselDemo ]; then build-demo/demo/TesselDemo; \
	 else echo "The demo is not built yet."; fi

bench: setup
	@cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSEL_TESTS=OFF -DTESSEL_DEMO=OFF -DTESSEL_BENCH=ON >/dev/null
	@cmake --build build-bench -j $(JOBS)
	@if [ -d build-bench/bench ]; then for b in build-bench/bench/bench_*; do [ -x "$$b" ] && "$$b"; done; \
	 else echo "No benchmarks are built yet."; fi

# Every fuzz target for FUZZ_SECONDS each, built with clang, libFuzzer and the sanitizers.
FUZZ_SECONDS ?= 20
fuzz:
	@bash scripts/setup fuzz
	@cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DTESSEL_FUZZ=ON -DTESSEL_SANITIZE=ON -DTESSEL_TESTS=OFF -DTESSEL_DEMO=OFF >/dev/null
	@cmake --build build-fuzz -j $(JOBS)
	@bash fuzz/run build-fuzz $(FUZZ_SECONDS)

clean:
	rm -rf build build-demo build-bench build-fuzz
