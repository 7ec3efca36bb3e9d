# Convenience targets over CMake. PRESET selects a CMake preset (release, debug, ci).
PRESET ?= release
BUILD := build/$(PRESET)
JOBS ?= $(shell nproc)

.PHONY: deps deps-run configure configure-run build build-run test run bench-smoke clean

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

run: build-run
	tools/run-suite $(BUILD)

clean:
	rm -rf build
