#!/usr/bin/env bash
# Validates the desktop entry and the Dolphin service menu with desktop-file-validate.
# A Dolphin service menu is a KDE "Service" entry whose MimeType and Actions keys the
# freedesktop validator reserves for applications; those two complaints, and only those, are
# accepted for it.
#
# Usage: validate_desktop_files.sh DESKTOP_ENTRY SERVICE_MENU
set -uo pipefail
entry=$1
service_menu=$2
status=0
desktop-file-validate "$entry" || status=1
report=$(desktop-file-validate "$service_menu" 2>&1)
unexpected=$(printf '%s\n' "$report" | grep -v '^$' |
  grep -v -E 'key "(MimeType|Actions)" is present in group "Desktop Entry", but the type is "Service"')
if [[ -n "$unexpected" ]]; then
  printf '%s\n' "$unexpected"
  status=1
fi
grep -q '^Type=Service$' "$service_menu" || { echo "$service_menu: not a service entry"; status=1; }
exit $status
