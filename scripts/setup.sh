#!/usr/bin/env bash
# Installs the Debian packages the project builds, tests and runs with.
# Does nothing when every package is already there; uses sudo when not root.
# Another install holding the package manager's lock is waited for (up to
# LOCK_WAIT seconds, default 600), and a failed step is tried again
# (ATTEMPTS, default 3) before giving up with a message that says why.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libsimpleini-dev libkainjow-mustache-dev zlib1g-dev libdeflate-dev nettle-dev libelf-dev
  binutils
  libgtest-dev libgmock-dev libbenchmark-dev
  7zip p7zip
  fonts-dejavu-core fontconfig libfontconfig-dev
  xvfb xauth
  time hyperfine strace
  help2man dpkg-dev file desktop-file-utils appstream man-db
  python3 python3-jsonschema
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
LOCK_WAIT=${LOCK_WAIT:-600}
ATTEMPTS=${ATTEMPTS:-3}
APT=($SUDO apt-get -o DPkg::Lock::Timeout="$LOCK_WAIT" -qq)

# retry WHAT COMMAND...: runs COMMAND up to ATTEMPTS times, 10 s apart.
retry() {
  local what=$1 attempt
  shift
  for ((attempt = 1; attempt <= ATTEMPTS; attempt++)); do
    if "$@"; then return 0; fi
    if ((attempt < ATTEMPTS)); then
      echo "setup.sh: $what failed (attempt $attempt of $ATTEMPTS); trying again in 10 s" >&2
      sleep 10
    fi
  done
  echo "setup.sh: $what failed $ATTEMPTS times. If another install holds the package manager" \
       "(waited up to ${LOCK_WAIT} s for its lock), let it finish and run this again." >&2
  exit 1
}

retry "apt-get update" "${APT[@]}" update
retry "installing ${missing[*]}" "${APT[@]}" install -y --no-install-recommends "${missing[@]}" >/dev/null
