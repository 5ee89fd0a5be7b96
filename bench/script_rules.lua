-- The validation rules of the HL7 import written for Lua: the same rule
-- texts, the same rule evaluator (valid with its type checks and compiled
-- constraint, result and default statements, cached by text), over the
-- same synthetic patients as bench_script's BM_ApplyRule. Prints
-- evaluations per second.

local rules = {
  {"S", "between(len(x),1,15) | x | mid(x,1,15)"},
  {"S", "between(len(x),1,25) | x | mid(x,1,25)"},
  {"S", "between(len(x),2,40) | x | mid(x,1,40)"},
  {"D", "IsDate(x) | replace(x,\" \",\"\") | "},
  {"I", "between(x,0,150) | x | "},
  {"S", "len(x)>0 and InStr(\"YMWDH\",x)>0| x | \"Y\" "},
  {"S", "len(x)>0 and InStr(\"MFU\",x)>0| x |  "},
  {"S", "len(x)<20| x | mid(x, 1,20) "},
  {"S", "len(x)>0 and InStr(\"YT\",x)>0| \"T\" | \"N\" "},
  {"S", "len(x)<20 | x | mid(x,1,20)"},
  {"S", "len(x)<20 | x | mid(x,1,20)"},
  {"S", "len(x)<20 | x | mid(x,1,20)"},
  {"S", "len(x)<20 | x | mid(x,1,20)"},
  {"S", "len(x)<10 | x | mid(x,1,10)"},
  {"S", "InStr(\"IOE\",x)>0 | mid(x,1,1) | "},
  {"S", "len(x)<20| x | mid(x,1,20) "},
  {"S", "len(x)<=11| x | mid(x,1,11)"},
  {"N", "(n>0) and (n<12*8) | x |  "},
  {"N", "(n>0) and (n<1000) | x |  "},
  {"N", "(n>0) | x |  "},
  {"N", "(n>0) | x | "},
  {"N", "(n>0) and (n<42)| x | "},
  {"S", "len(x)>0 and InStr(\"YN\",x)>0| YN(x) | "},
  {"S", "len(x)>0 and InStr(\"YN\",x)>0| YN(x) | "},
  {"S", "InStr(\"YN\",x)>0| YN(x) | "},
  {"S", "len(x)>0 and InStr(\"YN\",x)>0| YN(x) | "},
  {"S", "len(x)<100| x | mid(x,1,100) "},
}

-- the functions rules call
local lib = {}
function lib.len(s) return #tostring(s) end
function lib.mid(s, start, n) s = tostring(s) return s:sub(start, start + n - 1) end
function lib.InStr(a, b)
  local p = string.find(tostring(a), tostring(b), 1, true)
  return p or 0
end
function lib.between(x, lo, hi) if lo <= x and x <= hi then return -1 end return 0 end
function lib.YN(s) if string.find(string.upper(s), "Y", 1, true) then return "YES" end return "NO" end
function lib.replace(s, a, b)
  s = tostring(s)
  local out, pos = {}, 1
  while true do
    local i, j = string.find(s, a, pos, true)
    if not i then break end
    out[#out + 1] = s:sub(pos, i - 1) .. b
    pos = j + 1
  end
  out[#out + 1] = s:sub(pos)
  return table.concat(out)
end
local function parseDate(s)
  local m, d, y = string.match(s, "^%s*(%d%d?)/(%d%d?)/(%d%d%d%d)%s*$")
  if not m then return nil end
  m, d, y = tonumber(m), tonumber(d), tonumber(y)
  local days = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}
  if y % 4 == 0 and (y % 100 ~= 0 or y % 400 == 0) then days[2] = 29 end
  if m < 1 or m > 12 or d < 1 or d > days[m] then return nil end
  return string.format("%02d/%02d/%04d", m, d, y)
end
function lib.IsDate(s) return parseDate(tostring(s)) ~= nil end

local function truthy(v) return v ~= nil and v ~= false and v ~= 0 end
local function trim(s) return (string.gsub(s, "^ +", ""):gsub(" +$", "")) end
local function quotes(s) return (s:gsub("['`]", "\"")) end
local function clng(v)
  local f = math.floor(v)
  local d = v - f
  if d > 0.5 or (d == 0.5 and f % 2 == 1) then f = f + 1 end
  return math.tointeger(f)
end

-- statements compiled once per text, as the engine caches Execute texts
local compiled = {}
local function run(name, text, value)
  local key = name .. "\0" .. text
  local chunk = compiled[key]
  if not chunk then
    chunk = assert(load("local " .. name .. " = ... return " .. text, "rule", "t", lib))
    compiled[key] = chunk
  end
  local ok, result = pcall(chunk, value)
  if not ok then return nil, result end
  return result
end

local checks = {
  I = {"i", function(v) local n = tonumber(v) if n then return true, clng(n) end return false, v end},
  N = {"n", function(v) local n = tonumber(v) if n then return true, n end return false, v end},
  D = {"d", function(v) local d = parseDate(v) if d then return true, d end return false, v end},
  S = {"s", function(v) return true, v end},
}

local function constraint(kind, value, cons)
  local check = checks[kind] or checks.S
  local ok, converted = check[2](value)
  if not ok then return false, value end
  if trim(cons) == "" then return true, converted end
  local r = run(check[1], (quotes(cons):gsub("x", check[1])), converted)
  return truthy(r), converted
end

local function valid(kind, field, rule)
  local k = string.upper(kind)
  local cons, res, def = rule, "", ""
  local ok
  if string.find(rule, "|", 1, true) then
    local parts = {}
    for p in (rule .. "|||"):gmatch("([^|]*)|") do parts[#parts + 1] = p end
    cons, res, def = trim(parts[1]), trim(parts[2]), trim(parts[3])
    res, def = quotes(res), quotes(def)
    ok = constraint(k, field, "")
    if def:find("x", 1, true) then def = ok and def:gsub("x", "Field") or "" end
    if res:find("x", 1, true) then res = ok and res:gsub("x", "Field") or "" end
  end
  local passed, converted = constraint(k, field, cons)
  if passed then
    if res == "" then return converted end
    return run("Field", res, converted)
  elseif def ~= "" then
    return run("Field", def, converted)
  end
  return nil
end

local function text(v)
  if v == nil then return "" end
  if math.type(v) == "float" and v == math.floor(v) and math.abs(v) < 1e15 then
    return string.format("%d", v)
  end
  return tostring(v)
end

local function patient(n)
  local first = "JOHN" .. n
  local last = "DOE-MILLER" .. n
  return {
    first, last, last .. ", " .. first,
    string.format("%02d/%02d/%d", n % 12 + 1, n % 28 + 1, 1940 + n % 80),
    tostring(n % 90), "Y",
    (n % 3 == 0 and "M") or (n % 3 == 1 and "F") or "MALE",
    "SMITH ROBERT " .. (n % 50), "", "INS" .. n,
    string.format("MEM%06d-%d", n, n % 7), "P" .. (n % 40), "WARD " .. (n % 9),
    (n % 300) .. "-B", (n % 2 == 1) and "O" or "I", "EX" .. n .. "-" .. (n % 13),
    string.format("555%07d", n % 10000000), tostring(50 + n % 40),
    (100 + n % 150) .. "." .. (n % 10), (n % 5 ~= 0) and "" or "250",
    "0." .. (7 + n % 9), (n % 4 ~= 0) and "" or tostring(n % 40),
    (n % 2 == 1) and "N" or "Y", "", (n % 6 ~= 0) and "" or "Y", "",
    "FASTING SAMPLE " .. n .. ", CALL BEFORE 10",
  }
end

local patients = {}
for n = 0, 1999 do patients[#patients + 1] = patient(n) end

-- a check that the rules give what the script library gives
assert(text(valid("i", "1231", "x>2000 | x | -1")) == "-1")
assert(text(valid("i", "1231", "x>2000 | | x-31")) == "1200")
assert(text(valid("s", "MALE", rules[7][2]:gsub("\"", "'"))) == "")

-- the rule texts as the evaluator receives them, prepared once: the engine
-- side gets its texts ready-made too
local prepared = {}
for r, rule in ipairs(rules) do
  prepared[r] = {rule[1]:lower(), (trim(rule[2]):gsub("\"", "'"))}
end

local seconds = tonumber(arg and arg[1]) or 3
local count, i = 0, 0
local start = os.clock()
while os.clock() - start < seconds do
  for _ = 1, 1000 do
    local p = patients[(i // 27) % #patients + 1]
    local r = i % 27 + 1
    local rule = prepared[r]
    local _ = text(valid(rule[1], p[r], rule[2]))
    i = i + 1
  end
  count = count + 1000
end
local elapsed = os.clock() - start
print(string.format("lua5.4 evaluations/s: %.0f", count / elapsed))
