#!/usr/bin/env bash
# installed_tree_test.sh BUILD_DIR: installs the build under /usr in a scratch folder, as
# the package holds it, and checks the tree: every file a Debian system looks for is there,
# the AppStream metadata agrees with the desktop entry and icons it names (appstreamcli
# validate-tree, no network), and every installed desktop entry is valid.
set -u
build=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
DESTDIR=$tree cmake --install "$build" --prefix /usr >/dev/null || { echo "FAIL: install"; exit 1; }

fail=0
share=usr/share
for file in usr/bin/shrinkwell usr/bin/shrinkwell-cli usr/lib/systemd/user/shrinkwell-watch@.service \
  $share/applications/shrinkwell.desktop \
  $share/kio/servicemenus/shrinkwell.desktop $share/nemo/actions/shrinkwell.nemo_action \
  $share/icons/hicolor/{16x16,24x24,32x32,48x48,256x256}/apps/shrinkwell.png \
  $share/icons/hicolor/scalable/apps/shrinkwell.svg \
  $share/man/man1/shrinkwell-cli.1.gz $share/man/man1/shrinkwell.1.gz \
  $share/bash-completion/completions/shrinkwell-cli \
  $share/zsh/vendor-completions/_shrinkwell-cli \
  $share/fish/vendor_completions.d/shrinkwell-cli.fish \
  $share/metainfo/example.mcsoft.shrinkwell.metainfo.xml \
  $share/doc/shrinkwell/copyright $share/doc/shrinkwell/changelog.gz; do
  [ -f "$tree/$file" ] || { echo "FAIL: /$file is not installed"; fail=1; }
done
appstreamcli validate-tree --no-net "$tree" || { echo "FAIL: validate-tree"; fail=1; }
for entry in "$tree/$share"/applications/*.desktop; do
  desktop-file-validate "$entry" || { echo "FAIL: $entry"; fail=1; }
done
[ $fail -eq 0 ] && echo "the installed tree is whole and its metadata valid"
exit $fail
