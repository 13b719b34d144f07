#!/bin/sh
# The network check that setup runs after the installation: a host program of the demo
# media, started with the machine's local address and broadcast address.
# It gets the machine's environment only, so it names the tools it uses.
PATH=/usr/bin:/bin
local_address=${1:-none}
broadcast=${2:-none}
if [ "$local_address" = none ] || [ -z "$local_address" ]; then
  echo "mvxcheck: no TCP/IP address configured; the client will ask the network for one"
else
  echo "mvxcheck: TCP/IP address $local_address, map server requests go to $broadcast"
fi
exit 0
