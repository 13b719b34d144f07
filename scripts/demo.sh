#!/bin/sh
# The demo installation: builds the engine and runs examples/hello into ./machine,
# in a window when a display is there and unattended otherwise.
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh
exec ./build/app/setup-engine --machine=./machine --media=examples/hello "$@"
