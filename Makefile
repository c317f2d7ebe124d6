# A thin front end over the CMake presets (CMakePresets.json).
#
#   make demo    build the native tree and fly the demo scenario with its script
#   make test    build and test natively, then the Windows build under wine
#   make asan    build and test with AddressSanitizer and UBSan
#   make fuzz    build the fuzz targets with clang and run each FUZZ_SECONDS (30)
#   make memcheck  fly the demo once under valgrind's memcheck; any error fails
#   make bench   build the optimised tree and run the benchmarks
#   make deps    install missing Debian packages (every target does this first)
#   make clean   remove build/ and out/
#
# NATIVE_PRESET picks the native preset (dev or ci). WIN32_TESTS=required
# makes a missing wine an error rather than a skip.

SHELL := /bin/bash
.SHELLFLAGS := -euo pipefail -c

JOBS ?= $(shell nproc)
NATIVE_PRESET ?= dev
WIN32_TESTS ?= auto
DEMO_OUT ?= out/demo
DEMO_ARGS ?=
FUZZ_SECONDS ?= 30
MEMCHECK_OUT ?= out/memcheck

# The Windows tests run in this prefix (the win32 preset points the tests at
# it too); creating it takes wine a few seconds, so it is made once and kept.
WINEPREFIX := $(CURDIR)/build/wineprefix
export WINEDEBUG := -all
export WINEDLLOVERRIDES := mscoree,mshtml=

# Configuring again is quick and picks up changed presets.
build = cmake --preset $(1) && cmake --build --preset $(1) -j$(JOBS)

.PHONY: all deps build demo test test-native test-win32 asan fuzz memcheck bench clean

all: build

deps:
	@bash .ci/deps

build: deps
	$(call build,$(NATIVE_PRESET))

# The demo's script flies about five minutes; its call log would fill some
# 200 MB, so it is written only on request (DEMO_ARGS="--record FILE").
demo: build
	build/$(NATIVE_PRESET)/bin/orbhost run build/$(NATIVE_PRESET)/root/Scenarios/Demo.scn \
	    --script build/$(NATIVE_PRESET)/root/Scenarios/Demo.script --out $(DEMO_OUT) $(DEMO_ARGS)

test: test-native test-win32

test-native: build
	ctest --preset $(NATIVE_PRESET) -j$(JOBS)

test-win32: deps
	$(call build,win32)
	@if ! command -v wine >/dev/null; then \
	    if [[ "$(WIN32_TESTS)" == required ]]; then echo "wine not found" >&2; exit 1; fi; \
	    echo "wine not found: the Windows build is built but not tested"; exit 0; \
	fi; \
	export WINEPREFIX="$(WINEPREFIX)"; \
	if [[ ! -d "$$WINEPREFIX" ]]; then \
	    echo "Creating the wine prefix $$WINEPREFIX"; \
	    wineboot --init && wineserver --wait; \
	fi; \
	ctest --preset win32 -j$(JOBS)

asan: deps
	$(call build,asan)
	ctest --preset asan -j$(JOBS)

fuzz: deps
	JOBS=$(JOBS) FUZZ_SECONDS=$(FUZZ_SECONDS) bash fuzz/run

# The whole demo, modules and host, under memcheck: an invalid access, a use
# of an uninitialised value or a block lost for good ends it with status 1.
# fontconfig's own configuration, kept until exit, is suppressed
# (.ci/valgrind.supp). About ten seconds natively, well under a minute on two
# cores.
memcheck: build
	valgrind --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite \
	    --suppressions=.ci/valgrind.supp \
	    build/$(NATIVE_PRESET)/bin/orbhost run build/$(NATIVE_PRESET)/root/Scenarios/Demo.scn \
	    --script build/$(NATIVE_PRESET)/root/Scenarios/Demo.script --out $(MEMCHECK_OUT)

# Figures come from the optimised build, whatever NATIVE_PRESET says.
bench: deps
	$(call build,ci)
	taskset -c 1 build/ci/bin/module_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
	taskset -c 1 build/ci/bin/demo_flight_bench --benchmark_repetitions=5

clean:
	rm -rf build out
