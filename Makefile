# The two commands of the README, plus a few conveniences.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=
FUZZ_SECONDS ?= 60
# Sanitizer runs check for leaks everywhere; graphics-driver leaks are suppressed by
# tests/lsan.supp (scripts/run-tests). This test starts the display on a worker thread, and
# SDL keeps the error state of threads it did not create in thread-specific data that is
# never freed; that allocation's stack lies wholly inside SDL, so no suppression can tell it
# from an SDL object we forgot: the test runs without the leak check.
LEAK_CHECK_EXCLUDED := Net.PlayerServesTheEditorUntilQuit

# What `make demo` needs: the player and the tools; the tests and benchmarks wait for `make test`.
DEMO_TARGETS := pallomir pallomir-pack pallomir-send

.PHONY: all setup configure build build-demo test check-format test-main test-asan test-fuzz test-standalone \
	demo bench bench-rar format clean

all: build

setup:
	@bash scripts/setup

configure: setup
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

build-demo: configure
	@cmake --build $(BUILD) -j $(JOBS) --target $(DEMO_TARGETS)

# The formatting check, every test of the normal build, the unit, network and integration tests under
# ASan+UBSan, a short run of each fuzz target, and a check that the repository stands alone.
test: check-format test-main test-asan test-fuzz test-standalone

# Sources must stay as `make format` leaves them.
check-format: setup
	@git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

test-main: build
	@bash scripts/run-tests $(BUILD)

test-asan: setup
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPALLOMIR_SANITIZE=ON -DPALLOMIR_BENCHMARKS=OFF $(CMAKE_ARGS) >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS) --target tests_unit tests_net tests_integration
	@bash scripts/run-tests $(ASAN_BUILD) 'unit|net|integration' -E '$(LEAK_CHECK_EXCLUDED)'
	@ASAN_OPTIONS=detect_leaks=0 bash scripts/run-tests $(ASAN_BUILD) 'unit|net|integration' -R '$(LEAK_CHECK_EXCLUDED)'

# libFuzzer targets built with clang, each run for a bounded time.
test-fuzz: setup
	@bash scripts/fuzz $(FUZZ_SECONDS)

# The files git tracks, copied to a temporary folder with nothing beside it, must configure,
# build and pass the tests that read test data (see the script).
test-standalone: setup
	@bash scripts/check-standalone

demo: build-demo
	@bash scripts/demo $(BUILD)

bench: build
	@for b in $(BUILD)/bench/*/bench_*; do [ -x "$$b" ] && "$$b"; done

# Archive decoding side by side with unar on the same archives.
bench-rar: build-demo
	@python3 scripts/bench-rar $(BUILD)

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
