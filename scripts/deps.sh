# Sourced by scripts/run and scripts/test: makes sure the Debian packages the project builds
# with are installed, installing the missing ones with apt-get (as root, or through sudo).

STUDIO_PACKAGES=(
  g++ cmake ninja-build pkg-config
  nlohmann-json3-dev libfmt-dev libglm-dev
  libsdl2-dev libimgui-dev libstb-dev libgl-dev libegl-dev libgl1-mesa-dri libegl-mesa0
  librecast-dev libcpp-httplib-dev libsqlite3-dev libssl-dev libcli11-dev
  postgresql libpq-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-inter fonts-font-awesome sound-theme-freedesktop
)

studio_install_packages() {
  local missing=()
  local package
  for package in "${STUDIO_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$package")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0

  local install=(apt-get install -y --no-install-recommends "${missing[@]}")
  echo "Installing missing packages: ${missing[*]}" >&2
  if [ "$(id -u)" -eq 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get update -qq && DEBIAN_FRONTEND=noninteractive "${install[@]}"
  elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    sudo DEBIAN_FRONTEND=noninteractive apt-get update -qq &&
      sudo DEBIAN_FRONTEND=noninteractive "${install[@]}"
  else
    echo "These packages are needed; install them with:" >&2
    echo "  sudo apt-get install ${missing[*]}" >&2
    return 1
  fi
}

# Parallel build and test jobs: STUDIO_JOBS when set (a shared machine), else one per core.
studio_jobs() {
  if [ -n "${STUDIO_JOBS:-}" ]; then
    echo "$STUDIO_JOBS"
  else
    nproc 2>/dev/null || echo 2
  fi
}
