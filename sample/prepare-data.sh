#!/usr/bin/env bash
# prepare-data.sh <ry_sampledata> <data folder>
# Writes the sample data set into the data folder when the folder is missing or
# empty, or holds the writer's marker and the writer has changed since it was
# written; a folder holding files but no marker is the user's and is left alone.
set -euo pipefail
writer="$1"
data="$2"
marker="$data/ry_sampledata.marker"
if [ ! -d "$data" ] || [ -z "$(ls -A "$data")" ] || { [ -f "$marker" ] && [ "$writer" -nt "$marker" ]; }; then
  echo "Writing the sample data set into $data" >&2
  exec "$writer" "$data"
elif [ ! -f "$marker" ]; then
  echo "Using the game data in $data" >&2
fi
