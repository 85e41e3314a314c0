# Shared by the scripts: where the source is, how many jobs, how to configure.
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${GRELVANE_JOBS:-$(nproc)}"

# configure <build dir> <cmake options...>
configure() {
    local dir="$1"
    shift
    cmake -S "$top" -B "$dir" -G Ninja "$@" >/dev/null
}

# The clang build under AddressSanitizer and UndefinedBehaviorSanitizer. It
# builds the whole test suite (with the plug-in and the host its bundle tests
# load) and, from the same instrumented framework, the fuzz targets.
asan="$top/build/asan"
configure_asan() {
    configure "$asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DGRELVANE_CHECKED=ON -DGRELVANE_SANITIZE=address -DGRELVANE_FUZZ=ON \
        -DGRELVANE_BUILD_BENCHMARKS=OFF "-DGRELVANE_TOOLS=host;aaxhost"
}

# Any sanitizer report ends the process with a failure.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
