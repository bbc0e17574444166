# shellcheck shell=bash disable=SC2154 # work, SLURM_CONF, daemon_pids and fail are the caller's
# scripts/cluster-nodes.sh, sourced by scripts/cluster-check.sh: a Slurm cluster of four
# nodes on one machine. Each node is a slurmd in a network namespace of its own, joined to
# the others and to the controller by a bridge (addresses in 198.18.0.0/24, the range kept
# for benchmarking networks, on no wire: the bridge has no port to the outside), with a
# host name of its own (a UTS namespace) and its own spool folder, pid file and log (%n in
# slurm.conf). One slurmctld and one munged serve all four. Nothing else is namespaced: the
# nodes see the machine's file system, which stands for the NFS share a real cluster mounts.
#
# The caller sets: work (a temporary folder), SLURM_CONF (under it), daemon_pids (an array
# it kills and waits for), fail (a function that reports and exits). cluster_up brings the
# cluster up, node_lose takes one node away as a power cut would, cluster_down removes what
# cluster_up made once the daemons are stopped.

cluster_bridge=swcheck0
cluster_nodes=(node1 node2 node3 node4)
cluster_head="head"
cluster_head_addr=198.18.0.1
declare -A node_pids=()

node_netns() { echo "swcheck-$1"; }
node_addr() { echo "198.18.0.1${1#node}"; }

# Each node offers 4 CPUs where the machine has them (2 tasks of --cpus-per-task=2 at once),
# else 2. Slurm binds a node's tasks to CPUs 0..CPUs-1 of the machine, so the four nodes
# share those CPUs: the check proves placement and limits, not speed.
cluster_cpus() { if [ "$(nproc)" -ge 4 ]; then echo 4; else echo 2; fi; }

# Slurm's cgroup plugin for 22.05 on a machine without systemd works with cgroup v1
# hierarchies only (its v2 plugin asks systemd for a scope); with them, the tasks are
# confined to their CPUs and to the memory they ask for.
cluster_has_cgroup_v1() {
  local controller
  for controller in cpuset memory; do
    [ "$(stat -f -c %T "/sys/fs/cgroup/$controller" 2>/dev/null)" = cgroupfs ] || return 1
  done
}

cluster_write_conf() {
  local cpus memory nodes addrs task_plugin
  cpus=$(cluster_cpus)
  memory=$((cpus * 1024))
  nodes="node[1-${#cluster_nodes[@]}]"
  addrs="198.18.0.1[1-${#cluster_nodes[@]}]"
  task_plugin=task/affinity
  if cluster_has_cgroup_v1; then
    task_plugin=task/affinity,task/cgroup
    cat >"$work/slurm/cgroup.conf" <<EOF
CgroupPlugin=cgroup/v1
ConstrainCores=yes
ConstrainRAMSpace=yes
EOF
  fi
  cat >"$SLURM_CONF" <<EOF
ClusterName=check
SlurmctldHost=$cluster_head($cluster_head_addr)
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
AuthInfo=cred_expire=10
MpiDefault=none
MailProg=/bin/true
StateSaveLocation=$work/slurm/state
SlurmdSpoolDir=$work/slurm/spool/%n
SlurmctldPidFile=$work/slurm/slurmctld.pid
SlurmdPidFile=$work/slurm/slurmd-%n.pid
SlurmctldLogFile=$work/slurm/log/slurmctld.log
SlurmdLogFile=$work/slurm/log/slurmd-%n.log
JobCompType=jobcomp/filetxt
JobCompLoc=$work/slurm/jobcomp.log
ProctrackType=proctrack/linuxproc
TaskPlugin=$task_plugin
JobAcctGatherType=jobacct_gather/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core_Memory
SlurmdParameters=config_overrides
ReturnToService=2
NodeName=$nodes NodeAddr=$addrs CPUs=$cpus RealMemory=$memory State=UNKNOWN
PartitionName=check Nodes=$nodes Default=YES MaxTime=INFINITE State=UP
EOF
}

cluster_network_up() {
  local node netns i=0
  ! ip link show "$cluster_bridge" >/dev/null 2>&1 || fail "a bridge $cluster_bridge is already there"
  ip link add "$cluster_bridge" type bridge
  ip addr add "$cluster_head_addr/24" dev "$cluster_bridge"
  ip link set "$cluster_bridge" up
  for node in "${cluster_nodes[@]}"; do
    netns=$(node_netns "$node")
    ! ip netns list | grep -qw "$netns" || fail "a network namespace $netns is already there"
    ip netns add "$netns"
    ip link add "swcheck-v$((++i))" type veth peer name eth0 netns "$netns"
    ip link set "swcheck-v$i" master "$cluster_bridge" up
    ip -n "$netns" addr add "$(node_addr "$node")/24" dev eth0
    ip -n "$netns" link set eth0 up
    ip -n "$netns" link set lo up
  done
}

# nsenter joins the node's network namespace only: `ip netns exec` would also mount a sysfs
# of its own over /sys, hiding the cgroup file systems mounted beneath it from slurmd.
# nsenter, unshare and sh each exec the next, so the pid kept is slurmd's own.
cluster_start_node() {
  local node=$1
  nsenter --net="/run/netns/$(node_netns "$node")" unshare --uts \
    sh -c 'hostname "$1" && exec slurmd -D -N "$1"' sh "$node" \
    2>"$work/slurm/log/slurmd-$node.err" &
  daemon_pids+=($!)
  node_pids[$node]=$!
}

cluster_up() {
  local node
  mkdir -p "$work/slurm/state" "$work/slurm/spool" "$work/slurm/log"
  cluster_write_conf
  cluster_network_up
  [ -s /etc/munge/munge.key ] || { mungekey -c && chown munge:munge /etc/munge/munge.key; }
  install -d -o munge -g munge -m 755 /run/munge
  # setpriv execs munged itself (runuser would stay between as its parent). The nodes
  # reach it through its socket in /run/munge, a file that no network namespace hides.
  setpriv --reuid=munge --regid=munge --init-groups /usr/sbin/munged --foreground \
    2>"$work/slurm/log/munged.log" &
  daemon_pids+=($!)
  for _ in $(seq 50); do munge -n 2>/dev/null | unmunge >/dev/null 2>&1 && break; sleep 0.2; done
  munge -n | unmunge >/dev/null || fail "munged does not answer"
  # The controller keeps the machine's network (the bridge's address is its own) but is
  # named as slurm.conf names it, which slurmctld checks.
  unshare --uts sh -c 'hostname "$1" && exec slurmctld -D' sh "$cluster_head" \
    2>"$work/slurm/log/slurmctld.err" &
  daemon_pids+=($!)
  for node in "${cluster_nodes[@]}"; do cluster_start_node "$node"; done
  for _ in $(seq 100); do
    [ "$(sinfo -h -o %t | sort -u)" = idle ] && [ "$(sinfo -h -o %D)" = "${#cluster_nodes[@]}" ] && break
    sleep 0.3
  done
  sinfo -N -o '%N %t %c %m'
  [ "$(sinfo -h -o '%t %D')" = "idle ${#cluster_nodes[@]}" ] || fail "the Slurm nodes did not become idle"
  for node in "${cluster_nodes[@]}"; do
    [ "$(ip -n "$(node_netns "$node")" -4 -o addr show eth0 | awk '{print $4}')" = \
      "$(node_addr "$node")/24" ] || fail "$node does not have its address"
  done
}

# A node lost as a power cut loses it: every process of its network namespace (slurmd, the
# job steps' slurmstepd and the programs they run) killed with -9 at once, then the node
# marked down, as slurmctld would after SlurmdTimeout.
node_lose() {
  local node=$1 netns pids
  netns=$(node_netns "$node")
  for _ in $(seq 50); do
    pids=$(ip netns pids "$netns")
    [ -n "$pids" ] || break
    # shellcheck disable=SC2086 # one pid a word
    kill -9 $pids || true
    sleep 0.1
    # bash's note that its child slurmd was killed is written here, to nowhere.
  done 2>/dev/null
  [ -z "$(ip netns pids "$netns")" ] || fail "the processes of $node did not all end"
  wait "${node_pids[$node]}" 2>/dev/null || true
  scontrol update nodename="$node" state=down reason="lost by the check"
}

# After the daemons are stopped: the namespaces (their veth ends go with them), the bridge,
# and the cgroups Slurm made for the nodes' jobs (slurm_<node> in each v1 hierarchy; a job
# whose node was killed leaves its folders behind, empty).
cluster_down() {
  local node folder
  for node in "${cluster_nodes[@]}"; do
    ip netns del "$(node_netns "$node")" 2>/dev/null || true
  done
  ip link del "$cluster_bridge" 2>/dev/null || true
  for folder in /sys/fs/cgroup/*/slurm_node*; do
    [ -d "$folder" ] && find "$folder" -depth -type d -exec rmdir {} + 2>/dev/null
  done
  return 0
}
