Function f(i, expr)
 Dim vtf
 On Error Resume Next
 Execute "vtf=" & Replace(expr, "x", "i")
 If Err.Number <> 0 Then MsgBox Err.Description
 f = vtf
End Function
r = f(5, "x>2 And x<9")
