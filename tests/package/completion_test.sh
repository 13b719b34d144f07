#!/bin/bash
# Bash completion offers what each program's --help lists: setup-engine's and screenshots'
# options, setup-machine's verbs and their flags, bunch's commands.
#   completion_test.sh COMPLETIONS-DIR PROGRAM=PATH...
set -u
completions=$1
shift
helpers=/usr/share/bash-completion/bash_completion
if [ ! -f "$helpers" ]; then
  echo "bash-completion is not installed ($helpers): the completion is not checked"
  exit 0
fi
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The words the completion of PROGRAM offers for the command line WORD... (the last word
# is the one being completed), one per line, sorted.
offered() {
  local program=$1
  shift
  bash -c '
    source "$1"; source "$2/$3"; shift 3
    COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="${COMP_WORDS[*]}"; COMP_POINT=${#COMP_LINE}
    function=$(complete -p "${COMP_WORDS[0]}" | sed "s/.*-F \([^ ]*\).*/\1/")
    "$function" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}" 2>/dev/null
    printf "%s\n" "${COMPREPLY[@]}"' offered "$helpers" "$completions" "$program" "$@" | sort -u
}

# The first words of the items of SECTION in a help text on standard input, sorted;
# an option's value is cut after its "=".
items() {
  awk -v section="$1:" '$0 == section { inside = 1; next }
    /^[^ ]/ { inside = 0 }
    inside && /^  [^ ]/ { print $1 }' | sed 's/=.*/=/' | sort -u
}

words() { printf '%s' "$1" | tr '\n' ' '; }
expect_same() {  # expect_same WHAT EXPECTED OFFERED
  [ "$2" = "$3" ] || fail "$1: --help lists [$(words "$2")], the completion offers [$(words "$3")]"
}

for pair in "$@"; do
  program=${pair%%=*}
  path=${pair#*=}
  help=$("$path" --help)
  case "$program" in
    setup-engine | screenshots)
      expect_same "$program's options" "$(printf '%s\n' "$help" | items Options | grep '^--')" \
        "$(offered "$program" "$program" --)" ;;
    setup-machine)
      expect_same "setup-machine's verbs" "$(printf '%s\n' "$help" | items Verbs)" \
        "$(offered setup-machine setup-machine machine '')"
      # Each verb's flags, from its usage line.
      printf '%s\n' "$help" | sed -n 's/^\(usage:\)\{0,1\} *setup-machine DIR \([a-z-]*\).*/\2/p' | while read -r verb; do
        flags=$(printf '%s\n' "$help" | grep -E "setup-machine DIR $verb( |$)" | grep -o -- '--[a-z]*=\{0,1\}' | sort -u)
        [ -z "$flags" ] && continue
        expect_same "setup-machine's flags of $verb" "$flags" "$(offered setup-machine setup-machine machine "$verb" --)"
      done ;;
    bunch)
      expect_same "bunch's commands" "$( (printf '%s\n' "$help" | items Commands; printf '%s\n' --help --version) | sort)" \
        "$(offered bunch bunch '' | grep -v '^$')" ;;
  esac
done
[ "$failures" -eq 0 ] || exit 1
echo "completion_test.sh: the completion offers what --help lists"
