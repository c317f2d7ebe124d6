-- A vessel class loads from its module and flies 30 simulated seconds: the
-- focus vessel has its module's thrusters, tanks and mass, and is still
-- there at the end. One scenario per class names this script.
dofile("Script/Tests/checks.lua")

-- The masses are those after the first step: the aircraft's normal regime
-- sets an empty mass of 4750 kg in every step, in both builds.
local classes = {
	["T-Q9B-Vantor-v2-Droptanker"] = { thrusters = 6, tanks = 3, mass = 4750 + 20000 + 2 * 1400 },
	["T-Q9B-Vantor-ND-v2"] = { thrusters = 6, tanks = 1, mass = 4750 + 20000 },
	["TXV\\T-Q9-Kessling1"] = { thrusters = 1, tanks = 1, mass = 5000 + 500.3 },
	["TXV\\T-Q9-Kessling2"] = { thrusters = 1, tanks = 1, mass = 5000 + 500.3 },
}

local v = vessel.get_focusinterface()
local class = v:get_classname()
Check.run(class .. " runs", function()
	local expected = classes[class]
	Check.equal("class known to the test", true, expected ~= nil)
	local name = v:get_name()
	Check.equal("thrusters", expected.thrusters, v:get_thrustercount())
	Check.equal("propellant resources", expected.tanks, v:get_propellantcount())
	Check.near("mass (kg)", expected.mass, v:get_mass(), 1e-6)
	local t0 = oapi.get_simtime()
	oapi.set_tacc(10)
	proc.wait_simdt(30)
	Check.atLeast("simulated seconds flown", 30, oapi.get_simtime() - t0)
	local after = vessel.get_interface(name)
	Check.equal("vessel after 30 s", name, after and after:get_name())
	Check.equal("vessels in the simulation", 1, vessel.get_count())
end)
