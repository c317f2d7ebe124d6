# A thin front end over the CMake presets (CMakePresets.json).
#
#   make demo    build the native tree and fly the demo scenario with its script;
#                its replay for the browser in out/demo/replay/index.html
#   make test    build and test natively, then the Windows build under wine
#   make asan    build and test with AddressSanitizer and UBSan
#   make fuzz    build the fuzz targets with clang and run each FUZZ_SECONDS (30)
#   make memcheck  fly the demo once under valgrind's memcheck; any error fails
#   make bench   build the optimised tree and run the benchmarks
#   make bench-instructions  count the instructions of each unit of work
#                under callgrind (optimised tree), print them with their
#                targets and fail when one is over; BENCH_BRIEF=1 leaves out
#                the cases with 10,000 vessels (about a minute on two cores),
#                BENCH_REPORT=1 lists the figures over target without failing
#   make realsim build the simulator's Linux port, build the modules against its
#                SDK and fly the scenario tests of tests/realsim in it (some
#                compare with orbhost's runs, from the native tree)
#   make sdk-windows  compile the modules against the simulator's Windows SDK
#                headers (clang for i686 MinGW; a compile check, nothing linked)
#   make references  fly every shipped scenario that has a script and write its
#                traces as the reference traces the tests compare runs with
#                (tests/data/references/<scenario>/), renewing them on purpose
#   make test-win32-sim  build the DLLs for the simulator's own Windows build
#                (win32-sim), check what they import and replay a run of the
#                native orbhost through them in the stand-in orbiter.exe
#   make package build the win32-sim DLLs and zip the add-on in the
#                simulator's folder layout: $(PACKAGE)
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
BENCH_BRIEF ?=
MEMCHECK_OUT ?= out/memcheck
PACKAGE ?= out/T-Q9B-Vantor-v2.zip
# The simulator's Linux port as a package (its build and run scripts), and
# the simulator's Windows SDK: in the shared folder beside the project, or,
# in a clone made elsewhere, beside the project it was cloned from.
SHARED ?= $(shell if [[ -d ../shared ]]; then echo ../shared; \
    else origin=$$(git config --get remote.origin.url 2>/dev/null); \
    if [[ -d $$origin/../shared ]]; then echo "$$origin/../shared"; else echo ../shared; fi; fi)
REALSIM ?= $(SHARED)/realsim
WINDOWS_SDK ?= $(SHARED)/orbitersdk-windows/Orbitersdk
# The win32-sim build reads the simulator's declarations from that SDK.
win32_sim_preset = cmake --preset win32-sim -DORBITER_WINDOWS_SDK_DIR="$(abspath $(WINDOWS_SDK))"

# The Windows tests run in this prefix (the win32 preset points the tests at
# it too); creating it takes wine a few seconds, so it is made once and kept.
WINEPREFIX := $(CURDIR)/build/wineprefix
export WINEDEBUG := -all
export WINEDLLOVERRIDES := mscoree,mshtml=

# Configuring again is quick and picks up changed presets.
build = cmake --preset $(1) && cmake --build --preset $(1) -j$(JOBS)

.PHONY: all deps build demo test test-native test-win32 test-win32-sim asan fuzz memcheck bench \
        bench-instructions \
        realsim sdk-windows package references clean

all: build

deps:
	@bash .ci/deps

build: deps
	$(call build,$(NATIVE_PRESET))

# The demo's script flies about five minutes; its call log would fill some
# 240 MB, so it is written only on request (DEMO_ARGS="--record FILE").
demo: build
	build/$(NATIVE_PRESET)/bin/orbhost run build/$(NATIVE_PRESET)/root/Scenarios/Demo.scn \
	    --script build/$(NATIVE_PRESET)/root/Scenarios/Demo.script --out $(DEMO_OUT) --replace \
	    --replay-page $(DEMO_OUT)/replay $(DEMO_ARGS)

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

# The stand-in replays a run that the native orbhost records.
test-win32-sim: build
	$(win32_sim_preset) -DORBHOST_NATIVE="$(CURDIR)/build/$(NATIVE_PRESET)/bin/orbhost" \
	    -DORBHOST_NATIVE_ROOT="$(CURDIR)/build/$(NATIVE_PRESET)/root" \
	    -DORBHOST_WINEPREFIX="$(WINEPREFIX)"
	cmake --build --preset win32-sim -j$(JOBS)
	ctest --preset win32-sim -j$(JOBS)

# Unpacked into the simulator's folder, the zip adds the modules and their
# data where the simulator looks for them.
package: deps
	$(win32_sim_preset) && cmake --build --preset win32-sim -j$(JOBS)
	rm -rf build/package && cmake --install build/win32-sim --prefix build/package
	mkdir -p $(dir $(PACKAGE)) && rm -f $(PACKAGE)
	cd build/package && cmake -E tar cf "$(abspath $(PACKAGE))" --format=zip \
	    Modules Config Meshes Sound Scenarios
	@echo "$(PACKAGE)"

asan: deps
	$(call build,asan)
	ctest --preset asan -j$(JOBS)

fuzz: deps
	JOBS=$(JOBS) FUZZ_SECONDS=$(FUZZ_SECONDS) bash fuzz/run

# The whole demo, modules and host (its replay's writer too), under memcheck:
# an invalid access, a use of an uninitialised value or a block lost for good
# ends it with status 1.
# fontconfig's own configuration, kept until exit, is suppressed
# (.ci/valgrind.supp). About ten seconds natively, well under a minute on two
# cores.
memcheck: build
	valgrind --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite \
	    --suppressions=.ci/valgrind.supp \
	    build/$(NATIVE_PRESET)/bin/orbhost run build/$(NATIVE_PRESET)/root/Scenarios/Demo.scn \
	    --script build/$(NATIVE_PRESET)/root/Scenarios/Demo.script --out $(MEMCHECK_OUT) --replace \
	    --replay-page $(MEMCHECK_OUT)/replay

# Figures come from the optimised build, whatever NATIVE_PRESET says.
bench: deps
	$(call build,ci)
	taskset -c 1 build/ci/bin/module_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
	taskset -c 1 build/ci/bin/demo_flight_bench --benchmark_repetitions=5

bench-instructions: deps
	$(call build,ci)
	python3 bench/instructions --bench build/ci/bin/instruction_bench $(if $(BENCH_BRIEF),--brief) $(if $(BENCH_REPORT),--report)

# The package's build prints the installed tree as its last line; a second
# call returns it at once.
# The scenario tests compare with our host's own runs: orbhost comes from the
# native tree.
realsim: build
	@if [[ ! -f "$(REALSIM)/build" || ! -f "$(REALSIM)/run" ]]; then \
	    echo "make realsim: $(REALSIM) holds no simulator package (its build and run scripts);" \
	         "set REALSIM=<folder> to the package of the simulator's Linux port" >&2; \
	    exit 1; \
	fi
	tree=$$(bash "$(REALSIM)/build" | tail -n 1); \
	cmake --preset realsim -DORBITER_SDK_DIR="$$tree/Orbitersdk"; \
	cmake --build --preset realsim -j$(JOBS); \
	REALSIM="$(REALSIM)" ORBHOST="$(CURDIR)/build/$(NATIVE_PRESET)/bin/orbhost" \
	    bash tests/realsim/run "$$tree" build/realsim

sdk-windows: deps
	@if [[ ! -f "$(WINDOWS_SDK)/include/VesselAPI.h" ]]; then \
	    echo "make sdk-windows: $(WINDOWS_SDK) holds no include/VesselAPI.h;" \
	         "set WINDOWS_SDK=<folder> to the simulator's Windows Orbitersdk folder" >&2; \
	    exit 1; \
	fi
	cmake --preset sdk-windows -DORBITER_SDK_DIR="$(abspath $(WINDOWS_SDK))"
	cmake --build --preset sdk-windows -j$(JOBS)

# The folder of each scenario is written anew, so that a trace a run no
# longer writes goes too; the tolerances beside them stay.
REFERENCES := tests/data/references
references: build
	for script in data/Scenarios/*.script; do \
	    name=$$(basename "$$script" .script); \
	    out=$$(mktemp -d); \
	    build/$(NATIVE_PRESET)/bin/orbhost run build/$(NATIVE_PRESET)/root/Scenarios/$$name.scn \
	        --script build/$(NATIVE_PRESET)/root/Scenarios/$$name.script --out "$$out" >/dev/null; \
	    rm -rf "$(REFERENCES)/$$name" && mkdir -p "$(REFERENCES)/$$name"; \
	    cp "$$out"/trace-*.csv "$(REFERENCES)/$$name/"; \
	    rm -rf "$$out"; \
	    echo "$(REFERENCES)/$$name: $$(ls "$(REFERENCES)/$$name" | tr '\n' ' ')"; \
	done

clean:
	rm -rf build out
