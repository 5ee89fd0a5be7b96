Dim a(3)
ReDim b(2, 2)
For i = 0 To 3 Step 1
 a(i) = i ^ 2 Mod 5 \ 2
Next
For Each v In a : s = s & v : Next
Select Case s
Case "1", "2" : t = 1
Case Is > "0" : t = 2
Case Else : t = 3
End Select
