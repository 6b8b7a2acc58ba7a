" Vim syntax file
" Language: Wyndrell knowledge base text (.kbs)
if exists("b:current_syntax")
  finish
endif
syntax case ignore

syntax match kbsComment /^\s*#.*$/
syntax match kbsEscape /\\\(["\\nrt]\|x\x\x\)/ contained
syntax region kbsString start=/"/ skip=/\\\\\|\\"/ end=/"/ oneline contains=kbsEscape

syntax match kbsRecord /^\s*\zs\(object\|attribute\|rule\|goal\|synonyms\|word\|option\|parents\)\>/
syntax match kbsClause /^\s*\zs\(IF\s\+UNKNOWN\|IF\|THEN\|ELSE\|AND\|OR\)\>/
syntax match kbsProperty /^\s*\zs\(keep values\|numbers only\|single value\|formula first\|premise shortcut\|stop when known\|check known first\|offer choices\|value combining\|premise combining\|conclusion combining\|formula\|follow-up\|information file\|question\|value\)\ze\s*:/
syntax keyword kbsRelation is not SHOW TEXT RUN
syntax keyword kbsWord priority yes no inactive inherited from local general
syntax match kbsSymbol /[|=<>+*/^,:-]/
syntax match kbsCertainty /@\s*[0-9.]\+/
syntax match kbsNumber /\<\d\+\(\.\d*\)\=\([eE][-+]\=\d\+\)\=\>/
syntax region kbsReference matchgroup=kbsSymbol start=/<\ze[^=> ]/ end=/>/ oneline contains=kbsString
syntax region kbsRaw matchgroup=kbsSymbol start=/{/ end=/}/ oneline contains=kbsString,kbsNumber,kbsReference,kbsRawWord
syntax keyword kbsRawWord open close call neg paren operation arguments contained

highlight default link kbsComment Comment
highlight default link kbsString String
highlight default link kbsEscape SpecialChar
highlight default link kbsRecord Statement
highlight default link kbsClause Conditional
highlight default link kbsProperty Type
highlight default link kbsRelation Operator
highlight default link kbsWord Keyword
highlight default link kbsSymbol Delimiter
highlight default link kbsCertainty Number
highlight default link kbsNumber Number
highlight default link kbsReference Identifier
highlight default link kbsRaw Special
highlight default link kbsRawWord Keyword

let b:current_syntax = "kbs"
