#!/bin/sh
# Runs the copy tests once more with an empty /proc, in a mount namespace of
# their own: the copy layer then cannot give its unnamed files a name and
# writes under a hidden temporary name instead, as on file systems without
# unnamed files. Needs root (CI runs as root); elsewhere it is skipped.
tests="$1"
if ! unshare -m sh -c 'mount -t tmpfs none /proc' 2>/dev/null; then
  echo "skipped: no mount namespace for this user (needs root)"
  exit 77
fi
exec unshare -m sh -c 'mount -t tmpfs none /proc && exec "$0" --gtest_filter="FileCopyTest.*:FolderHandleTest.*:LeftoversTest.*:CopyJobTest.*:Runs/*:GatheringTest.*:DistributionTest.*:CopyPipelineTest.*:DestinationTest.*"' "$tests"
