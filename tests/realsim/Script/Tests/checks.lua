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

-- Runs the scenario's checks, named `scenario` in every line.
function Check.run(scenario, body)
	Check.scenario = scenario
	TC.run(function()
		body()
		return Check.failed == 0
	end)
end
