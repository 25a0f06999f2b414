# Top-level commands: make test (everything CI runs), make demo, make fuzz, make bench.
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 30
BUILD_TYPE ?= RelWithDebInfo

.PHONY: all deps programs build build-asan test unit e2e fuzz fuzz-check fuzz-build bench demo demo-bootdesk format format-check clean \
        package package-test bench-peers monkey

all: build

deps:
	@scripts/install-deps.sh

build: deps
	@cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) >/dev/null
	@cmake --build build -j $(JOBS)

build-asan: deps
	@cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQB_SANITIZE=ON >/dev/null
	@cmake --build build-asan -j $(JOBS)

# Unit tests, the end-to-end tests (one at a time: they drive real terminals
# and peers with timeouts), the unit tests again under ASan+UBSan, and the
# fuzz check: the committed corpus replayed, then a fixed number of runs from
# a fixed seed, so that the same commit always gives the same verdict.
test: format-check build build-asan
	scripts/check-layers.sh
	ctest --test-dir build --output-on-failure -j $(JOBS) -LE e2e
	ctest --test-dir build --output-on-failure -L e2e
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir build-asan --output-on-failure -j $(JOBS) -LE e2e
	$(MAKE) --no-print-directory fuzz-check

# The unit tests alone, and the end-to-end tests alone.
unit: build
	ctest --test-dir build --output-on-failure -j $(JOBS) -LE e2e

e2e: build
	ctest --test-dir build --output-on-failure -L e2e

# Open-ended exploration for FUZZ_SECONDS from a random seed (not part of
# make test); what it finds is added to tests/fuzz/corpus/ as a seed.
fuzz: fuzz-build
	scripts/run-fuzz.sh build-fuzz $(FUZZ_SECONDS)

fuzz-check: fuzz-build
	scripts/run-fuzz.sh build-fuzz --check

fuzz-build: deps
	@cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQB_FUZZ=ON \
	  -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target fuzz_targets

# The monkey test at any seed and length: make monkey SEED=7 KEYS=1000000
SEED ?= 20261223
KEYS ?= 200000
monkey: build
	QB_MONKEY_SEED=$(SEED) QB_MONKEY_KEYS=$(KEYS) build/bin/bootdesk_monkey_tests
	QB_MONKEY_SEED=$(SEED) QB_MONKEY_KEYS=$(KEYS) build/bin/livedsk_monkey_tests

bench: build
	scripts/run-bench.sh build

# The Debian package (build/package/quillarbridge_VERSION_ARCH.deb), and its
# install test alone (make test runs it among the e2e tests).
package: build
	cd build && cpack -G DEB

package-test: build
	ctest --test-dir build --output-on-failure -R package_install

# Our programs beside dialog and kconfig's menuconfig (installs them as root).
bench-peers: build
	bench/peers/run.sh build

# The demo builds only the programs, qbmodel and the sample models.
programs: deps
	@cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) >/dev/null
	@cmake --build build -j $(JOBS) --target bootdesk livedsk qbmodel examples

demo: programs
	scripts/demo.sh livedsk

demo-bootdesk: programs
	scripts/demo.sh bootdesk

# Fails when a C++ file is not as clang-format would write it (make format mends it).
format-check: deps
	@git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build build-asan build-fuzz demo
