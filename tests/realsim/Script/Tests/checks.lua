-- Checks for the scenario tests in the simulator. Each check prints one
-- line: PASS or FAIL, the quantity, the expected and the measured value. The
-- run's exit status is 0 when every check passed, 1 otherwise.
dofile("Script/testcontrol.lua")

Check = { failed = 0, scenario = "" }

local function report(ok, quantity, expected, measured)
	if not ok then Check.failed = Check.failed + 1 end
	TC.result(string.format("%s %s: %s: expected %s, measured %s", ok and "PASS" or "FAIL",
		Check.scenario, quantity, expected, measured))
end

local function show(x)
	if type(x) == "number" then return string.format("%.10g", x) end
	return tostring(x)
end

function Check.equal(quantity, expected, measured)
	report(expected == measured, quantity, show(expected), show(measured))
end

function Check.near(quantity, expected, measured, tolerance)
	local ok = type(measured) == "number" and math.abs(measured - expected) <= tolerance
	report(ok, quantity, show(expected) .. " within " .. show(tolerance), show(measured))
end

function Check.atLeast(quantity, least, measured)
	report(type(measured) == "number" and measured >= least, quantity, "at least " .. show(least),
		show(measured))
end

function Check.within(quantity, low, high, measured)
	report(type(measured) == "number" and measured >= low and measured <= high, quantity,
		show(low) .. " to " .. show(high), show(measured))
end

-- Runs the scenario's checks, named `scenario` in every line.
function Check.run(scenario, body)
	Check.scenario = scenario
	TC.run(function()
		body()
		return Check.failed == 0
	end)
end

-- Waits `n` frames.
function Check.frames(n)
	for _ = 1, n do proc.skip() end
end

-- Saves the running scenario as Scenarios/Tests/Saved/<name>.scn and returns
-- the lines of the block of the vessel `vesselName`, trimmed.
function Check.savedBlock(name, vesselName)
	TC.save("Tests/Saved/" .. name)
	local lines, inside = {}, false
	local file = io.open("Scenarios/Tests/Saved/" .. name .. ".scn", "r")
	if not file then return lines end
	for line in file:lines() do
		line = line:gsub("^%s+", ""):gsub("%s+$", "")
		if line:find("^" .. vesselName .. ":") then
			inside = true
		elseif inside and line == "END" then
			inside = false
		elseif inside then
			lines[#lines + 1] = line
		end
	end
	file:close()
	return lines
end

-- The value of a block's line "KEY value", or nil.
function Check.lineValue(lines, key)
	for _, line in ipairs(lines) do
		if line:sub(1, #key + 1) == key .. " " then return line:sub(#key + 2) end
	end
	return nil
end

-- Saves the running scenario for the runner to load again (a scenario with
-- a line "; Reload = SCRIPT"), with `expected`, a table of numbers, strings
-- and booleans, for the script of that run (Check.expected()). Returns the
-- focus vessel's saved lines.
function Check.saveForReload(expected)
	local name = os.getenv("REALSIM_SCENARIO")
	local file = assert(io.open("Scenarios/Tests/Saved/" .. name .. ".expect.lua", "w"))
	file:write("return {\n")
	for key, value in pairs(expected) do
		file:write(string.format("  [%q] = %s,\n", key,
			type(value) == "string" and string.format("%q", value) or tostring(value)))
	end
	file:write("}\n")
	file:close()
	return Check.savedBlock(name, vessel.get_focusinterface():get_name())
end

-- What the run that saved this scenario expects of loading it.
function Check.expected()
	return dofile("Scenarios/Tests/Saved/" .. os.getenv("REALSIM_SCENARIO") .. ".expect.lua")
end

-- Our host's trace of a vessel in the "; Host =" run of this scenario, as a
-- list of rows, each a table from column name to number.
function Check.hostTrace(vesselName)
	local path = "Scenarios/Tests/Host/" .. os.getenv("REALSIM_SCENARIO") .. "/trace-" ..
		vesselName .. ".csv"
	local rows, names = {}, nil
	local file = io.open(path, "r")
	if not file then return rows end
	for line in file:lines() do
		local cells = {}
		for cell in line:gmatch("[^,]+") do cells[#cells + 1] = cell end
		if not names then
			names = cells
		else
			local row = {}
			for i, name in ipairs(names) do row[name] = tonumber(cells[i]) end
			rows[#rows + 1] = row
		end
	end
	file:close()
	return rows
end

-- The row of a trace nearest a time, s.
function Check.rowAt(rows, timeS)
	local best
	for _, row in ipairs(rows) do
		if not best or math.abs(row.time_s - timeS) < math.abs(best.time_s - timeS) then best = row end
	end
	return best
end
