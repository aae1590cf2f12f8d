# The two commands of the README, plus the benchmark. The real build lives in CMake.
BUILD_DIR      ?= build
SANITIZE_DIR   ?= build-sanitize
BENCH_DIR      ?= build-bench
WEB_DIR        ?= build-web
DIST_DIR       ?= build-dist
JOBS           ?= 2
PACKAGES       := qt6-base-dev libcli11-dev nlohmann-json3-dev libacl1-dev fonts-dejavu-core
TEST_PACKAGES  := desktop-file-utils appstream shared-mime-info dpkg-dev lintian clang-format bash-completion \
                  xvfb xauth openbox qt6-gtk-platformtheme chromium firefox-esr webkit2gtk-driver unzip \
                  fusefat dosfstools p7zip-full python3 xdotool
BENCH_PACKAGES := libbenchmark-dev libxcb1-dev xvfb xauth dbus-daemon at-spi2-core hyperfine jq \
                  time chromium firefox-esr
# emscripten brings Debian's node too, which the page's tests run under.
WEB_PACKAGES   := emscripten

.PHONY: run test bench web dist deps configure programs build sanitize-build clean \
        rest-of-tests sanitized-tests

deps:
	tools/install-deps.sh $(PACKAGES)

configure: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRINDLE_WEB_DIR=$(CURDIR)/$(WEB_DIR)

# Only the two programs, so that the first window comes without waiting for the tests.
programs: configure
	cmake --build $(BUILD_DIR) -j$(JOBS) --target brindle-fixer brindle-fixer-cli

build: configure
	cmake --build $(BUILD_DIR) -j$(JOBS)

run: programs
	$(BUILD_DIR)/src/brindle-fixer

# The core tests run a second time under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize-build: deps
	cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=Debug -DBRINDLE_GUI=OFF -DBRINDLE_SANITIZE=ON
	cmake --build $(SANITIZE_DIR) -j$(JOBS)

# The web page, one self-contained file: build-web/brindle-fixer.html, built by CMake through
# emscripten's toolchain. Debian's emscripten finds its optimizer's modules among Debian's node
# modules, also where the machine's node is not Debian's own.
web:
	tools/install-deps.sh $(WEB_PACKAGES)
	command -v npm >/dev/null || tools/install-deps.sh npm
	npm ci --prefix web --no-audit --no-fund
	NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B $(WEB_DIR) -DCMAKE_BUILD_TYPE=Release
	NODE_PATH=/usr/share/nodejs cmake --build $(WEB_DIR) -j$(JOBS)

# What a release hands out, into dist/: the page, the Debian package and SHA256SUMS, the same
# bytes from the same commit. `make test` builds and checks it the same way (release_dist).
dist: deps web
	tools/install-deps.sh dpkg-dev
	tools/make-dist.sh $(DIST_DIR) $(WEB_DIR) dist

# The core's tests and its files' first: built alone, they report within a few minutes of a
# fresh clone. Then the rest of the programs and tests and the page; the rest of the tests run
# beside the sanitizer's tree being built and run, since the browsers' tests leave much of the
# machine idle while they wait on a browser.
test: configure
	cmake --build $(BUILD_DIR) -j$(JOBS) --target tests_core tests_files
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j$(JOBS) -L '^(core|files)$$'
	$(MAKE) build web
	tools/install-deps.sh $(TEST_PACKAGES)
	command -v npm >/dev/null || tools/install-deps.sh npm
	npm ci --prefix tests/web --no-audit --no-fund
	$(MAKE) -j2 rest-of-tests sanitized-tests

rest-of-tests:
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j$(JOBS) -LE '^(core|files)$$'

# At a lower priority, so that it takes the time the other tests leave, and at worst ends
# after them as it would have alone.
sanitized-tests:
	nice -n 10 $(MAKE) sanitize-build
	ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j$(JOBS)

bench: deps web
	tools/install-deps.sh $(BENCH_PACKAGES)
	cmake -S . -B $(BENCH_DIR) -DCMAKE_BUILD_TYPE=Release -DBRINDLE_GUI=ON -DBRINDLE_TESTS=OFF -DBRINDLE_BENCH=ON
	cmake --build $(BENCH_DIR) -j$(JOBS)
	$(BENCH_DIR)/bench/repair_copy_bench
	bench/startup_speed.sh $(BENCH_DIR)
	bench/cli_speed.sh $(BENCH_DIR)
	command -v npm >/dev/null || tools/install-deps.sh npm
	npm ci --prefix tests/web --no-audit --no-fund
	BRINDLE_MAKE_BANK=$(BENCH_DIR)/tools/banks/make_bank \
	    node bench/web_speed.mjs $(WEB_DIR) $(BENCH_DIR)/src/brindle-fixer-cli

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(BENCH_DIR) $(WEB_DIR) $(DIST_DIR) dist
