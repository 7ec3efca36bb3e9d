# Convenience targets over CMake. PRESET selects a CMake preset (release, debug, ci, asan, tsan).
PRESET ?= release
BUILD := build/$(PRESET)
JOBS ?= $(shell nproc)
# Seconds each fuzz target runs under `make fuzz`.
FUZZ_SECONDS ?= 180

.PHONY: deps deps-run configure configure-run build build-run test run bench-smoke fuzz clean

# The run command installs and builds only what the program needs; the test command adds the test and
# benchmark tools and builds the suites and benchmarks too.
deps-run:
	.ci/deps run

deps:
	.ci/deps test

configure-run: deps-run
	cmake --preset $(PRESET) -DVAXO_TESTS=OFF -DVAXO_BENCH=OFF

configure: deps
	cmake --preset $(PRESET) -DVAXO_TESTS=ON -DVAXO_BENCH=ON

build-run: configure-run
	cmake --build $(BUILD) -j $(JOBS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600
	$(MAKE) --no-print-directory bench-smoke

bench-smoke:
	@for b in $(BUILD)/bench/*; do [ -f "$$b" ] && [ -x "$$b" ] || continue; echo "== $$b"; \
	  out=$$("$$b" --benchmark_min_time=0.01 2>&1) || { echo "$$out"; exit 1; }; \
	  if echo "$$out" | grep -q "ERROR OCCURRED"; then echo "$$out" | grep "ERROR OCCURRED"; exit 1; fi; done

# Builds the clang asan tree and runs every fuzz target over its seeds for FUZZ_SECONDS each.
fuzz: deps
	cmake --preset asan
	cmake --build build/asan -j $(JOBS)
	tools/run-fuzz build/asan $(FUZZ_SECONDS)

run: build-run
	tools/run-suite $(BUILD)

clean:
	rm -rf build
