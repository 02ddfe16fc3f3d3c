# Entry points: `make run` (install what is missing, build, start) and `make test`.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
# The benchmarks run on a build of their own, made as users' builds are (Release).
BENCH_BUILD ?= build-bench
# Seconds each fuzz target runs for in `make fuzz`.
FUZZ_TEMPO ?= 30
JOBS       ?= $(shell nproc)
CMAKE_GEN  := -G Ninja

# Where `make install` puts the programs and their files (GNUInstallDirs under it).
PREFIX     ?= /usr/local
# The prefix the build is configured for: empty keeps the one it has (/usr/local at first).
INSTALAR_EM ?=

.PHONY: deps build test test-asan bench fuzz run clean pacote install

deps:
	scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  $(if $(INSTALAR_EM),-DCMAKE_INSTALL_PREFIX=$(INSTALAR_EM))
	cmake --build $(BUILD) -j $(JOBS)
	ln -sfn $(BUILD)/compile_commands.json compile_commands.json

test: build test-asan
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The core's tests once more, under AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan: deps
	cmake -S . -B $(ASAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DREMENDO_SANITIZE=ON -DREMENDO_CORE_ONLY=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) -L core

# Each reader of outside files under libFuzzer for FUZZ_TEMPO seconds, from its seeds in
# tests/fuzz/sementes/<target>/ and what earlier runs found (kept in $(FUZZ_BUILD)/corpus/). A
# crash ends that target's run and leaves its input in $(FUZZ_BUILD)/achados/; the others still
# run, and then the run fails. Needs clang++, which the other targets do not: without it the run
# is skipped.
FUZZ_ALVOS := $(notdir $(wildcard tests/fuzz/sementes/*))
fuzz: deps
	@command -v clang++ >/dev/null || { echo "make fuzz: sem clang++, os alvos de fuzzing (libFuzzer) não são compilados; instale o clang para rodá-los"; exit 0; }; \
	cmake -S . -B $(FUZZ_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DREMENDO_FUZZ=ON && \
	cmake --build $(FUZZ_BUILD) -j $(JOBS) && \
	mkdir -p $(FUZZ_BUILD)/achados && \
	falharam=""; \
	for alvo in $(FUZZ_ALVOS); do \
	  echo "== $$alvo ($(FUZZ_TEMPO) s)"; \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$alvo; \
	  $(FUZZ_BUILD)/tests/fuzz/fuzz_$$alvo $(FUZZ_BUILD)/corpus/$$alvo tests/fuzz/sementes/$$alvo \
	    -max_total_time=$(FUZZ_TEMPO) -print_final_stats=1 \
	    -artifact_prefix=$(abspath $(FUZZ_BUILD))/achados/$$alvo- || falharam="$$falharam $$alvo"; \
	done; \
	[ -z "$$falharam" ] || { echo "make fuzz: falhas em$$falharam (entradas em $(FUZZ_BUILD)/achados/)"; exit 1; }

# Both programs run; each ends with the list of the targets it missed, and a miss fails the run.
bench: deps
	cmake -S . -B $(BENCH_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	@falhou=0; \
	$(BENCH_BUILD)/bench/remendo_bench || falhou=1; \
	$(BENCH_BUILD)/bench/remendo_bench_ui || falhou=1; \
	exit $$falhou

# The program on the demo workspace, which is made once and then kept with your edits.
DEMO := $(BUILD)/demo
# Without a session bus of its own, the program gets one from dbus-run-session, which ends it
# with the program, so that no bus daemon is left behind.
SESSAO := $(if $(DBUS_SESSION_BUS_ADDRESS),,$(shell command -v dbus-run-session >/dev/null && echo dbus-run-session --))
run: build
	@[ -f $(DEMO)/traduz.dat ] || $(BUILD)/cli/remendo-cli demo $(DEMO) > /dev/null
	cd $(DEMO) && $(SESSAO) $(CURDIR)/$(BUILD)/ui/remendo

# The Debian package, $(BUILD)/remendo_VERSION_ARCH.deb, built for /usr: install it with
# `sudo apt install ./$(BUILD)/remendo_*.deb`, which brings what it needs.
pacote: INSTALAR_EM = /usr
pacote: build
	cmake --build $(BUILD) --target package

# The programs and their files under PREFIX (`make install PREFIX=~/.local`), built for it; the
# window finds its font there. DESTDIR, when given, goes before every path.
install: INSTALAR_EM = $(abspath $(patsubst ~%,$(HOME)%,$(PREFIX)))
install: build
	cmake --install $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(BENCH_BUILD) compile_commands.json
