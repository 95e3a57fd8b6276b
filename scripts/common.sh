# Shared by the scripts: the checkout, the build folders and the ccache settings that let fresh
# clones share cached objects.
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export CCACHE_BASEDIR="$top"
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-20G}
jobs=${HX_JOBS:-$(nproc)}

# configure <build folder> <cmake arguments...>: configures once, later runs only rebuild.
configure() {
  local dir=$1; shift
  if [[ ! -f "$dir/build.ninja" ]]; then
    cmake -S "$top" -B "$dir" -G Ninja "$@"
  fi
}
