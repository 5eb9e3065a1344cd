#!/bin/sh
# Runs a command with HOME and the XDG folders in a scratch folder of its own
# (use_scratch_home of tests/support/test_env.sh), for tests registered as a
# plain command rather than a script of ours:
#   with_scratch_home.sh SCRATCH_DIR COMMAND [ARGUMENT...]
set -e
test_support="$(cd "$(dirname "$0")" && pwd)"
. "$test_support/test_env.sh"
use_scratch_home "${1:?usage: with_scratch_home.sh SCRATCH_DIR COMMAND [ARGUMENT...]}"
shift
exec "$@"
