# Entry points: `make run` (install what is missing, build, start) and `make test`.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
CMAKE_GEN  := -G Ninja

.PHONY: deps build test test-asan bench run clean

deps:
	scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)
	ln -sfn $(BUILD)/compile_commands.json compile_commands.json

test: build test-asan
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The core's tests once more, under AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan: deps
	cmake -S . -B $(ASAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DREMENDO_SANITIZE=ON -DREMENDO_CORE_ONLY=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) -L core

# Both programs run; each ends with the list of the targets it missed, and a miss fails the run.
bench: build
	@falhou=0; \
	$(BUILD)/bench/remendo_bench || falhou=1; \
	$(BUILD)/bench/remendo_bench_ui || falhou=1; \
	exit $$falhou

# The program on the demo workspace, which is made once and then kept with your edits.
DEMO := $(BUILD)/demo
# Without a session bus of its own, the program gets one from dbus-run-session, which ends it
# with the program, so that no bus daemon is left behind.
SESSAO := $(if $(DBUS_SESSION_BUS_ADDRESS),,$(shell command -v dbus-run-session >/dev/null && echo dbus-run-session --))
run: build
	@[ -f $(DEMO)/traduz.dat ] || $(BUILD)/cli/remendo-cli demo $(DEMO) > /dev/null
	cd $(DEMO) && $(SESSAO) $(CURDIR)/$(BUILD)/ui/remendo

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) compile_commands.json
