# The README's commands. Each installs what is missing for its task (and
# nothing more), configures and builds first.
PRESET ?= default
BUILD  := build/$(PRESET)

.PHONY: run test bench build package screenshots configure clean

# Running needs the program and its engine, not the tests.
run: DEPS := run
run: configure
	cmake --build --preset $(PRESET) --target tessalind
	$(BUILD)/bin/tessalind

test: DEPS := test
test: build
	ctest --preset $(PRESET)

bench: DEPS := test
bench: build
	@for b in $(BUILD)/bin/bench_*; do echo "== $$b"; $$b; done

# The .deb in $(BUILD)/, checked by lintian and started from its contents.
package: DEPS += package
package: build
	scripts/package $(BUILD)

# The README's pictures, made from the program as it is built.
screenshots: DEPS := screenshots
screenshots: configure
	cmake --build --preset $(PRESET) --target tessalind
	scripts/screenshots $(BUILD) docs/screenshots

DEPS ?= run
build: configure
	cmake --build --preset $(PRESET)

configure:
	@scripts/install-deps $(DEPS)
	@mkdir -p build
	@cmake --preset $(PRESET) > $(BUILD).configure.log || { cat $(BUILD).configure.log; exit 1; }

clean:
	rm -rf build
