# The two commands a new user needs: `make run` and `make test`.
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS  ?= $(shell nproc)

.PHONY: all deps configure build run test configure-asan build-asan test-asan package-test clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@scripts/run-saver $(BUILD)

test: build
	@scripts/run-tests $(BUILD) $(JOBS)

# Every test again under AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer. The
# assets come from the normal build: generating them again would only repeat its work.
configure-asan: deps
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTINDERVALE_SANITIZE=ON \
	  -DTINDERVALE_BENCH=OFF -DTINDERVALE_PREBUILT_ASSETS=$(abspath $(BUILD))/assets >/dev/null

build-asan: build configure-asan
	@cmake --build $(ASAN_BUILD) -j $(JOBS)

# Two programs are left out here: the content generator's (among them two full runs of the
# generator, a build-time tool whose output the normal suite checks byte for byte: six minutes
# of the suite on two cores) and the screensaver daemon's (it times the hack's exit,
# which the sanitizers slow past the test's time bounds on a small machine).
test-asan: build-asan
	@scripts/run-tests $(ASAN_BUILD) $(JOBS) -E '^(content_tests|daemon_tests)$$'

# The Debian package built from a clean copy of the tree, linted, installed on this machine,
# run by both screensaver daemons and removed again (as root: it installs the package).
package-test:
	@if [ "$$(id -u)" -eq 0 ]; then JOBS=$(JOBS) scripts/package-test build-package; \
	 else sudo JOBS=$(JOBS) scripts/package-test build-package; fi

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-package
