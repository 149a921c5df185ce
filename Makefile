# The two commands of the README, and a few for developers.
.PHONY: run test build windows deps bench fuzz screenshots screenshots-windows clean

deps:
	@scripts/install-deps.sh

build: deps
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLOGWRIGHT_GUI=ON
	cmake --build build/release

# logwright.exe, logwright-cli.exe, their installer (MSI) and the Windows
# tests, cross-built with MinGW-w64.
windows: deps
	cmake -S . -B build/windows -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
	cmake --build build/windows
	cp build/windows/cli/logwright-cli.exe build/windows/app/win32/logwright.exe build/windows/

# Converts the bundled sample in a scratch folder and shows what happened.
run: build
	@scripts/run-sample.sh build/release

# Builds and runs every test, once optimised and once under ASan + UBSan.
test: deps
	@scripts/test.sh

bench: deps
	@scripts/install-deps.sh --bench
	cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DLOGWRIGHT_BENCH=ON -DLOGWRIGHT_GUI=ON
	cmake --build build/bench
	@bench/run-all.sh build/bench

# Every window as a PNG file in build/screenshots/.
screenshots: build
	@scripts/screenshots.sh build/release build/screenshots

# Every window of logwright.exe as a PNG file in build/screenshots-windows/.
screenshots-windows: deps
	@scripts/screenshots-windows.sh build/windows build/screenshots-windows

fuzz: deps
	@fuzz/run.sh $${FUZZ_SECONDS:-60}

clean:
	rm -rf build
