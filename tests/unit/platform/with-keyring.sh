#!/bin/sh
# Runs a command inside its own D-Bus session with an unlocked gnome-keyring answering as the
# Secret Service, so keyring tests never touch the user's real keyring.
exec dbus-run-session -- sh -c 'echo -n test | gnome-keyring-daemon --unlock --components=secrets >/dev/null; exec "$@"' with-keyring "$@"
