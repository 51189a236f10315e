# Debian packages the build and the tests need; sourced by run.sh and test.sh.
BUILD_PACKAGES="cmake ninja-build g++ pkg-config qt6-base-dev qtkeychain-qt6-dev libsdl2-mixer-dev
  libxss-dev libx11-dev libssl-dev libgtest-dev libgmock-dev"
RUN_PACKAGES="qt6-qpa-plugins libqt6svg6 fonts-dejavu-core fonts-noto-color-emoji fonts-noto-cjk"
# The fuzz tree links clang's fuzzer and sanitizer runtimes (only recommended by clang, so named
# here); llvm-14 brings llvm-symbolizer for readable sanitizer reports.
TEST_PACKAGES="clang libclang-rt-14-dev llvm-14 clang-format-14 openssl ngircd microsocks irssi tmux
  xvfb xauth xdotool imagemagick gnome-keyring dbus dbus-x11 sox trayer desktop-file-utils openbox inspircd atheme-services"

# Installs what is missing; as another user without the packages, names them and stops.
ensure_packages() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing Debian packages: ${missing[*]}" >&2
        echo "Install them with: sudo apt-get install ${missing[*]}" >&2
        exit 1
    fi
    export DEBIAN_FRONTEND=noninteractive
    if [ ! -f /var/lib/apt/lists/lock ] || [ -z "$(ls /var/lib/apt/lists/*_Packages 2>/dev/null)" ] \
        || ! apt-get install -y -q --no-install-recommends "${missing[@]}"; then
        apt-get update -q
        apt-get install -y -q --no-install-recommends "${missing[@]}"
    fi
}
