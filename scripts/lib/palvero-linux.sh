# Shared by scripts/demo and scripts/test-linux-e2e: building the Java side, laying out an
# installation, and starting a display and a MariaDB server of their own. Every wait is
# bounded. Source it; it defines pl_* functions and PL_* variables.

PL_REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
PL_STARTED_PIDS=()

pl_log() { printf '%s\n' "$*" >&2; }

# Runs a command every 0.2 s until it succeeds or the seconds are up.
pl_wait_for() {
  local seconds=$1
  shift
  local end=$((SECONDS + seconds))
  until "$@" >/dev/null 2>&1; do
    [ "$SECONDS" -ge "$end" ] && return 1
    sleep 0.2
  done
}

# Builds palvero.jar, the java.exe stand-in and gathers the JDBC driver into $1.
pl_build_javaside() {
  local out=$1
  local java
  java=$(readlink -f "$(command -v java)") || { pl_log "no java on PATH"; return 1; }
  rm -rf "$out" && mkdir -p "$out/classes" "$out/lib"
  javac --release 17 -Xlint:all -Werror -d "$out/classes" \
    $(find "$PL_REPO/javaside/src" -name '*.java' | sort) || return 1
  jar cfm "$out/palvero.jar" "$PL_REPO/javaside/manifest.txt" -C "$out/classes" . || return 1
  g++ -std=c++20 -O2 -Wall -Wextra -Wpedantic -DPALVERO_JAVA="\"$java\"" \
    -o "$out/java-stub" "$PL_REPO/javaside/launcher/JavaStub.cpp" || return 1
  cp /usr/share/java/mariadb-java-client.jar "$out/lib/" || return 1
}

# Lays out an installation under root $1 ("c:" is $1/c): the launcher $2, the Java side from
# $3, Palvero.ini with [load] lng=eng, and an empty Windows folder.
pl_make_installation() {
  local root=$1 launcher=$2 javaside=$3
  rm -rf "$root"
  local inst="$root/c/palvero"
  mkdir -p "$inst/bin" "$inst/lib" "$root/c/windows/system32"
  cp "$launcher" "$inst/palvero"
  cp "$javaside/palvero.jar" "$inst/"
  cp "$javaside/lib/mariadb-java-client.jar" "$inst/lib/"
  cp "$javaside/java-stub" "$inst/bin/java.exe"
  cp "$javaside/java-stub" "$inst/bin/javaw.exe"
  printf '[load]\r\nlng=eng\r\n' >"$inst/Palvero.ini"
}

# The environment the launcher runs with for the installation under root $1.
pl_launcher_env() {
  local root=$1
  printf '%s\n' "PALVERO_DRIVES=c=$root/c" "PALVERO_WINDIR=$root/c/windows"
}

# A display: the one DISPLAY names when it answers, else an Xvfb of our own with openbox.
# Sets PL_OWN_DISPLAY=1 when it started one.
pl_start_display() {
  local dir=$1 force=${2:-}
  PL_OWN_DISPLAY=0
  if [ -z "$force" ] && [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then return 0; fi
  mkdir -p "$dir"
  rm -f "$dir/display"
  Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$dir/display" 2>"$dir/xvfb.log" &
  PL_XVFB_PID=$!
  PL_STARTED_PIDS+=("$PL_XVFB_PID")
  pl_wait_for 15 grep -q . "$dir/display" || { pl_log "Xvfb did not start"; return 1; }
  export DISPLAY=":$(head -n1 "$dir/display")"
  PL_OWN_DISPLAY=1
  if command -v openbox >/dev/null; then
    openbox --sm-disable >"$dir/openbox.log" 2>&1 &
    PL_OPENBOX_PID=$!
    PL_STARTED_PIDS+=("$PL_OPENBOX_PID")
    pl_wait_for 15 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q window' ||
      pl_log "openbox did not come up; going on without a window manager"
    sleep 0.5  # let it finish taking over the screen before windows appear
  fi
}

pl_free_port() {
  local port
  for port in $(seq "${1:-3306}" 3399); do
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      echo "$port"
      return 0
    fi
  done
  return 1
}

# A MariaDB server on loopback with its own data folder $1; a user "palvero" with a fresh
# random password may read the database "mysql". Sets PL_DB_PORT and PL_DB_PASSWORD.
pl_start_db() {
  local dir=$1
  PL_DB_DIR=$dir
  rm -rf "$dir" && mkdir -p "$dir"
  local as_user=()
  [ "$(id -u)" -eq 0 ] && as_user=(--user=root)
  mariadb-install-db --no-defaults --datadir="$dir/data" --auth-root-authentication-method=normal \
    --skip-test-db "${as_user[@]}" >"$dir/install.log" 2>&1 || { pl_log "mariadb-install-db failed"; return 1; }
  PL_DB_PORT=$(pl_free_port 3306) || return 1
  mariadbd --no-defaults --datadir="$dir/data" --socket="$dir/mysqld.sock" --port="$PL_DB_PORT" \
    --bind-address=127.0.0.1 --pid-file="$dir/mysqld.pid" --log-error="$dir/error.log" \
    "${as_user[@]}" >/dev/null 2>&1 &
  PL_DB_PID=$!
  PL_STARTED_PIDS+=("$PL_DB_PID")
  pl_wait_for 60 mariadb-admin --no-defaults --socket="$dir/mysqld.sock" -uroot ping ||
    { pl_log "MariaDB did not start (see $dir/error.log)"; return 1; }
  PL_DB_PASSWORD=$(head -c 48 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 24)
  mariadb --no-defaults --socket="$dir/mysqld.sock" -uroot <<SQL || return 1
CREATE USER 'palvero'@'localhost' IDENTIFIED BY '$PL_DB_PASSWORD';
CREATE USER 'palvero'@'127.0.0.1' IDENTIFIED BY '$PL_DB_PASSWORD';
GRANT SELECT ON mysql.* TO 'palvero'@'localhost';
GRANT SELECT ON mysql.* TO 'palvero'@'127.0.0.1';
SQL
}

# The controller's database settings, readable by their owner alone: file $1, port ${2:-ours}.
pl_write_db_options() {
  local file=$1 port=${2:-$PL_DB_PORT}
  (umask 077 && printf 'user=palvero\npassword=%s\nport=%s\n' "$PL_DB_PASSWORD" "$port" >"$file")
}

pl_stop_db() {
  [ -n "${PL_DB_PID:-}" ] || return 0
  mariadb-admin --no-defaults --socket="$PL_DB_DIR/mysqld.sock" -uroot shutdown >/dev/null 2>&1 ||
    kill "$PL_DB_PID" 2>/dev/null
  local end=$((SECONDS + 30))
  while kill -0 "$PL_DB_PID" 2>/dev/null && [ "$SECONDS" -lt "$end" ]; do sleep 0.2; done
  kill -9 "$PL_DB_PID" 2>/dev/null
  wait "$PL_DB_PID" 2>/dev/null
  PL_DB_PID=
}

# Stops what pl_start_* started, newest first.
pl_stop_all() {
  pl_stop_db
  local i
  for ((i = ${#PL_STARTED_PIDS[@]} - 1; i >= 0; i--)); do
    kill "${PL_STARTED_PIDS[$i]}" 2>/dev/null
    wait "${PL_STARTED_PIDS[$i]}" 2>/dev/null
  done
  PL_STARTED_PIDS=()
}

# The X window whose name is exactly $1, or nothing.
pl_window() { xdotool search --name "^$1\$" 2>/dev/null | head -n1; }

# The text of a message box window, as its _PALVERO_TEXT property holds it.
pl_box_text() {
  local escaped
  escaped=$(xprop -id "$1" -notype _PALVERO_TEXT 2>/dev/null) || return 1
  escaped=${escaped#*= \"}
  escaped=${escaped%\"}
  printf '%b' "${escaped//\\\"/\"}"
}

pl_box_style() { xprop -id "$1" -notype _PALVERO_STYLE 2>/dev/null | sed -n 's/.*= //p'; }

# Presses OK on the box window $1 the way a person would: focus it, press Enter.
pl_answer_box() {
  xdotool windowactivate --sync "$1" >/dev/null 2>&1 || xdotool windowfocus --sync "$1"
  xdotool key --clearmodifiers Return
}
