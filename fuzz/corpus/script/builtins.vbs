x = #6/20/1980# + 1 & " " & DateAdd("m", 1, Now) & Mid("abc", 2) & InStr(1, "abc", "B", 1)
Do While x <> "" : x = Left(x, Len(x) - 1) : Loop
