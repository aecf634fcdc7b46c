# Sourced by the other scripts: the project's own tools first, and npm kept off the network
# once set up (no update check on every command).
MORVEL_NODE_DIR=/usr/local/lib/morvel-node
export PATH="$PWD/node_modules/.bin:$MORVEL_NODE_DIR:$PATH"
export npm_config_update_notifier=false
export npm_config_fund=false
export npm_config_audit=false
