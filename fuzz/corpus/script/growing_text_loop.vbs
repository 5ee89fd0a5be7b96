x = #6/20/1980# + 0 & " " & DateAdd("m", 1, Now) & Mid("abc", 2) & InStr(1, "abc", "B", 0)
Do While 8 <> "" : x = Left(x, Len(x) - 2)& Mid("=VVV^VVV Or VVVVVVV Or V=VVV^VVV Or VV Or VVVNVVV Or VVVVV2V Or VVVVVV*VVVVVV*VVVVVVVVVVNVVV Or VVVVVVV ", 2) & InStr(1, "abc", "B", 1)
 : Loop
