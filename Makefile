# The two commands a new user needs:
#   make demo   build, then run the host's demonstration on a fresh machine root
#   make test   build, then run every test
JOBS ?= $(shell nproc)

.PHONY: all setup build test demo asan asan-test fuzz clean format

all: build

setup:
	@scripts/setup.sh

build: setup
	cmake --preset default
	cmake --build --preset default -j $(JOBS)

test: build
	ctest --preset default -j $(JOBS)

demo: build
	scripts/demo.sh build

asan: setup
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)

asan-test: asan
	ctest --preset asan -j $(JOBS)

fuzz: setup
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build build-asan build-fuzz
