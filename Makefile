# Top-level entry points. `make demo` and `make test` do all the set-up.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps configure build demo test deb gallery clean

all: build

deps:
	@sh scripts/ensure-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

demo: build
	@sh scripts/demo.sh $(BUILD)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

deb: deps
	@sh packaging/make-deb.sh build-deb

gallery: build
	@sh docs/make-gallery.sh $(BUILD)

clean:
	rm -rf $(BUILD) build-asan build-deb
