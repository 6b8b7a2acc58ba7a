" Wyndrell knowledge bases in their text language.
autocmd BufRead,BufNewFile *.kbs setfiletype kbs
