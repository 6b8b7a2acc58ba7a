#!/bin/sh
# Every line of every sample begins with something the syntax file names:
# a comment, a statement, a clause or a property; a quoted text is a string.
root=$1
command -v vim >/dev/null || exit 77
out=$(mktemp)
for kbs in "$root"/samples/*.kbs; do
  vim -Es -N -u NONE -i NONE --cmd "set rtp^=$root/share/vim" \
    -c 'filetype on' -c 'syntax on' -c "edit $kbs" \
    -c "if &filetype !=# 'kbs' | call writefile(['$kbs: filetype ' . &filetype], '$out', 'a') | endif" \
    -c "for l in range(1, line('\$')) | let c = match(getline(l), '\\S') + 1 | if c > 0 && synIDattr(synID(l, c, 1), 'name') ==# '' | call writefile(['$kbs:' . l . ': ' . getline(l)], '$out', 'a') | endif | endfor" \
    -c "for l in range(1, line('\$')) | let c = stridx(getline(l), '\"') + 1 | if c > 0 && getline(l) !~ '^\\s*#' && synIDattr(synID(l, c, 1), 'name') !=# 'kbsString' | call writefile(['$kbs:' . l . ': quote ' . getline(l)], '$out', 'a') | endif | endfor" \
    -c 'qall!'
done
if [ -s "$out" ]; then cat "$out"; rm -f "$out"; exit 1; fi
rm -f "$out"
