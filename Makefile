# The two commands a new user needs: `make run` and `make test`.
BUILD ?= build
ASAN_BUILD ?= build-asan
WINDOWS_BUILD ?= build-windows
JOBS  ?= $(shell nproc)

.PHONY: all deps configure build run test configure-asan build-asan test-asan package-test \
        configure-windows windows test-windows clean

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

# Tindervale.scr for 64-bit Windows, cross-built with MinGW-w64. The content generator and the
# archive tool are programs of this machine: the native build runs them, and the Windows
# build takes their output.
configure-windows: build
	@cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTINDERVALE_BENCH=OFF \
	  -DTINDERVALE_PREBUILT_ASSETS=$(abspath $(BUILD))/assets \
	  -DTINDERVALE_HOST_TOOLS=$(abspath $(BUILD))/tools >/dev/null

windows: configure-windows
	@cmake --build $(WINDOWS_BUILD) -j $(JOBS) --target tindervale
	@echo "$(WINDOWS_BUILD)/Tindervale.scr"

# The Windows test programs, run under wine on a private virtual display.
test-windows: configure-windows
	@cmake --build $(WINDOWS_BUILD) -j $(JOBS)
	@scripts/run-windows-tests $(WINDOWS_BUILD) $(JOBS)

# The Debian package built from a clean copy of the tree, linted, installed on this machine,
# run by both screensaver daemons and removed again (as root: it installs the package).
package-test:
	@if [ "$$(id -u)" -eq 0 ]; then JOBS=$(JOBS) scripts/package-test build-package; \
	 else sudo JOBS=$(JOBS) scripts/package-test build-package; fi

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(WINDOWS_BUILD) build-package
