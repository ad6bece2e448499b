# The two commands a new user needs:
#   make demo   build, then run the host's demonstration on a fresh machine root
#   make test   build, then run every test
JOBS ?= $(shell nproc)
# Tests spend part of their time waiting on files and child processes.
TEST_JOBS ?= $(JOBS)

.PHONY: all setup configure build test demo asan asan-test fuzz coverage clean format format-check

all: build

setup:
	@scripts/setup.sh

configure: setup
	cmake --preset default

build: configure
	cmake --build --preset default -j $(JOBS)

# A test that fails is run once more before the run fails: under a loaded
# machine the sanitizer's leak check at exit can lose its tracer, and a
# process test can miss a deadline.  ctest names every test it had to rerun.
RERUN = --repeat until-pass:2

test: build
	ctest --preset default -j $(TEST_JOBS) $(RERUN)

# Only what the demonstration runs is built; the tests and benchmarks wait
# for `make test`.
demo: configure
	cmake --build --preset demo -j $(JOBS)
	scripts/demo.sh build

asan: setup
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)

# The room check runs a Python script, nothing of the sanitized build, and
# the check that compiles each source alone repeats what the default tree
# checks (the asan test preset leaves both out).  The tests that play zelphost processes
# (labels "road" and "host") are not built there (ZELP_PROCESS_TESTS off):
# `make test` runs them; the sanitizer build keeps the unit tests, each
# program run as eight gtest shards (ZELP_TEST_SHARDS, as in `make test`): a
# sanitized process's start and leak check at exit cost more than most tests.
asan-test: asan
	ctest --preset asan -j $(TEST_JOBS) $(RERUN)

# The fuzz targets live in the sanitizer tree; this builds them and what
# they link, not the tests.
fuzz: setup
	cmake --preset asan
	cmake --build --preset fuzz -j $(JOBS)

# The lines and functions of each folder that no test reaches: a build of
# its own (build-coverage/, gcc's --coverage), every test run once (a
# failure is reported but the figure is still made: counts of a failed test
# are counts too), then the sums per folder.  Not part of CI: the tree and its
# run take far longer than the plain ones.
coverage: setup
	cmake --preset coverage
	cmake --build --preset coverage -j $(JOBS)
	find build-coverage -name '*.gcda' -delete
	-ctest --preset coverage -j $(TEST_JOBS) $(RERUN)
	scripts/coverage.py . build-coverage --files 15 --jobs $(JOBS)

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

# CI: every C++ file as clang-format writes it.
format-check: setup
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

clean:
	rm -rf build build-asan build-coverage
