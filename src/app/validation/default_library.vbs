' Validation library of the order import.
'
' Every imported field passes a rule "constraint | result | default" through
' valid(kind, value, rule). The constraint is an expression in x, the value;
' when it holds the result is returned (the value itself when the part is
' empty), otherwise the default (nothing when that part is empty). Inside a
' rule ' and ` stand for the double quote. Kinds: "i" integer, "n" number,
' "d" date, "s" text; the value is converted to its kind before the rule
' sees it. Examples:
'   valid("i", "1231", "x>2000 | x | -1")      gives -1
'   valid("i", "1231", "x>2000 | | x-31")      gives 1200
'   valid("n", "32.1", "x>30")                 gives 32.1
'   valid("s", "12julio2", "InStr(x,'julio')>0 and len(x)>10 | | 'NO'")  gives NO
'   valid("d", "1/1/2011", "month(x)=1 and day(x)=2 | x |'1/1/2004'")  gives 1/1/2004
'   valid("i", "abc", "x>0 | x | x")           gives nothing
' Year(x), Month(x) and Day(x) take a date apart.

' a when bool is true, else b
Function iff(bool, a, b)
    If bool Then
        iff = a
    Else
        iff = b
    End If
End Function

' "YES" when s holds a Y (any case), else "NO"
Function YN(s)
    If InStr(UCase(s), "Y") > 0 Then
        YN = "YES"
    Else
        YN = "NO"
    End If
End Function

' vbTrue when low <= x <= high
Function between(x, low, high)
    If low <= x And x <= high Then
        between = vbTrue
    Else
        between = vbFalse
    End If
End Function

' Shows a rule's error to the user.
Sub VErr(expr)
    MsgBox "Validation Error" & vbCrLf & expr & vbCrLf & Err.Description
End Sub

' i becomes a whole number (rounded); the constraint runs with x standing for i
Function valid_int(i, expr)
    Dim vtf, stmt
    valid_int = False
    If Not IsNumeric(i) Then Exit Function
    i = CLng(i)
    If Trim(expr) = "" Then
        valid_int = True
        Exit Function
    End If
    stmt = "vtf=" & Replace(Replace(Replace(expr, "'", """"), "`", """"), "x", "i")
    vtf = Empty
    On Error Resume Next
    Execute stmt
    If Err.Number <> 0 Then
        VErr "Integer Validation : " & stmt
        Err.Clear
        Exit Function
    End If
    valid_int = vtf
End Function

' n becomes a number; the constraint runs with x standing for n
Function valid_num(n, expr)
    Dim vtf, stmt
    valid_num = False
    If Not IsNumeric(n) Then Exit Function
    n = CDbl(n)
    If Trim(expr) = "" Then
        valid_num = True
        Exit Function
    End If
    stmt = "vtf=" & Replace(Replace(Replace(expr, "'", """"), "`", """"), "x", "n")
    vtf = Empty
    On Error Resume Next
    Execute stmt
    If Err.Number <> 0 Then
        VErr "Float Validation : " & stmt
        Err.Clear
        Exit Function
    End If
    valid_num = vtf
End Function

' the constraint runs with x standing for s
Function valid_str(s, expr)
    Dim vtf, stmt
    If Trim(expr) = "" Then
        valid_str = True
        Exit Function
    End If
    valid_str = False
    stmt = "vtf=" & Replace(Replace(Replace(expr, "'", """"), "`", """"), "x", "s")
    vtf = Empty
    On Error Resume Next
    Execute stmt
    If Err.Number <> 0 Then
        VErr "String Validation : " & stmt
        Err.Clear
        Exit Function
    End If
    valid_str = vtf
End Function

' d becomes a date; the constraint runs with x standing for d
Function valid_date(d, expr)
    Dim vtf, stmt
    valid_date = False
    If Not IsDate(d) Then Exit Function
    d = CDate(d)
    If Trim(expr) = "" Then
        valid_date = True
        Exit Function
    End If
    stmt = "vtf=" & Replace(Replace(Replace(expr, "'", """"), "`", """"), "x", "d")
    vtf = Empty
    On Error Resume Next
    Execute stmt
    If Err.Number <> 0 Then
        VErr "Date Validation : " & stmt
        Err.Clear
        Exit Function
    End If
    valid_date = vtf
End Function

' the kind a value looks like: "d", "i", "n" or "s"
Function check_param(s)
    If IsDate(s) Then
        check_param = "d"
    ElseIf IsNumeric(s) Then
        If CDbl(s) = Int(CDbl(s)) Then
            check_param = "i"
        Else
            check_param = "n"
        End If
    Else
        check_param = "s"
    End If
End Function

' a first name of at most 15 characters: the first word and the initial of the second
Function CheckName(name)
    Dim words, s
    If Len(name) <= 15 Then
        CheckName = name
        Exit Function
    End If
    words = Split(Trim(name), " ")
    s = words(0)
    If UBound(words) >= 1 Then s = s & " " & Left(words(1), 1)
    CheckName = Left(Trim(s), 15)
End Function

' the date of an HL7 date yyyymmdd, as text; empty when it is none
Function SerialDate(text)
    Dim s, d
    SerialDate = ""
    s = Replace(text & "", " ", "")
    s = Replace(UCase(s), "E", "")
    s = Trim(Left(s, 8))
    If Len(s) = 8 And IsNumeric(s) Then
        d = Mid(s, 5, 2) & "/" & Mid(s, 7, 2) & "/" & Mid(s, 1, 4)
        If IsDate(d) Then SerialDate = CStr(CDate(d))
    End If
End Function

' the date and time of an HL7 date-time yyyymmddhhnn, as text; empty when it is none
Function SerialDateDT(text)
    Dim s, d, mins
    SerialDateDT = ""
    s = Replace(text & "", " ", "")
    s = Replace(UCase(s), "E", "")
    s = Trim(Left(s, 14))
    If Len(s) >= 10 And IsNumeric(s) Then
        mins = Mid(s, 11, 2)
        If mins = "" Then mins = "00"
        d = Mid(s, 5, 2) & "/" & Mid(s, 7, 2) & "/" & Mid(s, 1, 4) & " " & Mid(s, 9, 2) & ":" & mins
        If IsDate(d) Then SerialDateDT = CStr(CDate(d))
    End If
End Function

' The rule evaluator: kind "i", "n", "d" or "s", the value, the rule.
Function valid(kind, Field, rule)
    Dim parts, cons, res, def, k, ok, passed, Rettt, defff
    valid = Empty
    k = UCase(kind)
    cons = rule
    res = ""
    def = ""
    If InStr(rule, "|") > 0 Then
        parts = Split(rule & "|||", "|")
        cons = Trim(parts(0))
        res = Trim(parts(1))
        def = Trim(parts(2))
        If res <> "" Then res = "Rettt=" & Replace(Replace(res, "'", """"), "`", """")
        If def <> "" Then def = "defff=" & Replace(Replace(def, "'", """"), "`", """")
        ' the type check converts the value to its kind when it can
        Select Case k
            Case "I": ok = valid_int(Field, "")
            Case "N": ok = valid_num(Field, "")
            Case "D": ok = valid_date(Field, "")
            Case Else: ok = valid_str(Field, "")
        End Select
        ' a result or default that uses an unusable value is dropped
        If InStr(def, "x") > 0 Then
            If ok Then
                def = Replace(def, "x", "Field")
            Else
                def = ""
            End If
        End If
        If InStr(res, "x") > 0 Then
            If ok Then
                res = Replace(res, "x", "Field")
            Else
                res = ""
            End If
        End If
    End If
    Select Case k
        Case "I": ok = valid_int(Field, cons)
        Case "N": ok = valid_num(Field, cons)
        Case "D": ok = valid_date(Field, cons)
        Case Else: ok = valid_str(Field, cons)
    End Select
    passed = False
    On Error Resume Next
    If ok Then passed = True
    Err.Clear
    If passed Then
        If res = "" Then
            valid = Field
        Else
            Rettt = Empty
            Execute res
            If Err.Number <> 0 Then
                VErr "Default Value Error : " & res
                Err.Clear
                valid = Empty
            Else
                valid = Rettt
            End If
        End If
    ElseIf def <> "" Then
        defff = Empty
        Execute def
        If Err.Number <> 0 Then
            VErr "Default Value Error : " & def
            Err.Clear
            valid = Empty
        Else
            valid = defff
        End If
    End If
End Function
