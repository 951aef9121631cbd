# Sourced by the fuzz smoke tests: the targets the build made in BUILD_DIR/fuzz,
# or a skip that says why they are not there.
#   require_fuzz_targets BUILD_DIR TARGET...   sets fuzz_out
require_fuzz_targets() {
  fuzz_out="$(cd "$1" && pwd)/fuzz"
  shift
  local target
  for target in "$@"; do
    if [[ ! -x "$fuzz_out/$target" ]]; then
      echo "SKIPPED: $fuzz_out/$target is not built (the build makes it when configured with -DQUILLORA_BUILD_FUZZ=ON and clang is installed: scripts/install-deps --tests)"
      exit 77
    fi
  done
}
