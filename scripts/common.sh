# Shared by the scripts: where the source is, how many jobs, how to configure.
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${GRELVANE_JOBS:-$(nproc)}"

# configure <build dir> <cmake options...>
configure() {
    local dir="$1"
    shift
    cmake -S "$top" -B "$dir" -G Ninja "$@" >/dev/null
}
