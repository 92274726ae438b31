# Top-level entry points. `make demo` and `make test` do all the set-up.
BUILD ?= build
# Parallel jobs: the number of processors, at most 8.
JOBS ?= $(shell n=$$(nproc 2>/dev/null || echo 2); [ $$n -gt 8 ] && n=8; echo $$n)
# Warnings as errors: make test WERROR=ON (CI does).
WERROR ?= OFF

.PHONY: all deps configure build demo test clean fuzz fuzz-merge check-valgrind deb gallery fonts bench

all: build

deps:
	@sh scripts/ensure-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVLS_WERROR=$(WERROR) > /dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Only the two programs the demo runs: the tests are built by `make test`.
demo: configure
	@cmake --build $(BUILD) -j $(JOBS) --target vls80 escpview
	@sh scripts/demo.sh $(BUILD)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Each fuzz target for FUZZ_SECONDS, built with clang and the sanitizers;
# the committed corpus stays as it is.
FUZZ_SECONDS ?= 60
FUZZ_MERGE ?= 0
fuzz:
	@VLS_EXTRA_PACKAGES="clang libclang-rt-14-dev" sh scripts/ensure-deps.sh
	@CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DVLS_SANITIZE=ON -DVLS_FUZZ=ON -DVLS_WERROR=$(WERROR) > /dev/null
	@cmake --build build-fuzz -j $(JOBS) --target fuzzers
	@FUZZ_MERGE=$(FUZZ_MERGE) sh fuzz/run.sh build-fuzz $(FUZZ_SECONDS)

# make fuzz, then the kept corpus fuzz/corpus made anew and minimal from
# itself and the new finds (to be committed). Only this target writes it.
fuzz-merge:
	@$(MAKE) --no-print-directory fuzz FUZZ_MERGE=1

# The test suite under Valgrind's memcheck.
check-valgrind: build
	@VLS_EXTRA_PACKAGES=valgrind sh scripts/ensure-deps.sh
	@sh scripts/check-valgrind.sh $(BUILD)

deb: deps
	@sh packaging/make-deb.sh build-deb

# The speed and memory figures of the README (bench/compare.sh); as root it
# installs enscript and Ghostscript for the comparison.
bench: build
	@sh bench/compare.sh $(BUILD)

gallery: build
	@VLS_EXTRA_PACKAGES=netpbm sh scripts/ensure-deps.sh
	@sh docs/make-gallery.sh $(BUILD)

# The shipped fonts, rebuilt from fonts/manifest (as root it installs the
# source font packages).
fonts: build
	@sh fonts/build.sh $(BUILD)/vlsfont

clean:
	rm -rf $(BUILD) build-asan build-fuzz build-deb
