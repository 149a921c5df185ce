# The two commands of the README, and a few for developers.
.PHONY: run test build deps bench fuzz screenshots clean

deps:
	@scripts/install-deps.sh

build: deps
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLOGWRIGHT_GUI=ON
	cmake --build build/release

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

fuzz: deps
	@fuzz/run.sh $${FUZZ_SECONDS:-60}

clean:
	rm -rf build
