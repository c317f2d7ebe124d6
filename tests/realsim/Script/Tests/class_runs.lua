-- A vessel class loads from its module and stands 30 simulated seconds on
-- the runway: the focus vessel has its module's thrusters, tanks, mass and
-- maximum thrusts, and is still there at the end; the aircraft, with full
-- tanks, on its wheels. One scenario per class names this script.
dofile("Script/Tests/checks.lua")

-- The masses and thrusts are those after the first step: the aircraft's
-- normal regime sets an empty mass of 4750 kg in every step, in both builds,
-- and the thrust of the main engine and the hover pair; the missile's motor
-- has none on the ground. The aircraft's centre of mass rests between 1.5
-- and 3 m above the runway on its gear.
local aircraftThrusts = { 440000, 0, 183000, 183000, 0, 0 }
local classes = {
	["T-Q9B-Vantor-v2-Droptanker"] = { tanks = 3, mass = 4750 + 20000 + 2 * 1400,
		maxThrusts = aircraftThrusts, restsOnWheels = true },
	["T-Q9B-Vantor-ND-v2"] = { tanks = 1, mass = 4750 + 20000, maxThrusts = aircraftThrusts,
		restsOnWheels = true },
	["TXV\\T-Q9-Kessling1"] = { tanks = 1, mass = 5000 + 500.3, maxThrusts = { 0 } },
	["TXV\\T-Q9-Kessling2"] = { tanks = 1, mass = 5000 + 500.3, maxThrusts = { 0 } },
}

local v = vessel.get_focusinterface()
local class = v:get_classname()
Check.run(class .. " runs", function()
	local expected = classes[class]
	Check.equal("class known to the test", true, expected ~= nil)
	local name = v:get_name()
	Check.equal("thrusters", #expected.maxThrusts, v:get_thrustercount())
	for i, thrust in ipairs(expected.maxThrusts) do
		Check.near("maximum thrust of thruster " .. (i - 1) .. " (N)", thrust,
			v:get_thrustermax0(v:get_thrusterhandle(i - 1)), 1e-6)
	end
	Check.equal("propellant resources", expected.tanks, v:get_propellantcount())
	Check.near("mass (kg)", expected.mass, v:get_mass(), 1e-6)
	local t0 = oapi.get_simtime()
	oapi.set_tacc(10)
	proc.wait_simdt(30)
	Check.atLeast("simulated seconds flown", 30, oapi.get_simtime() - t0)
	local after = vessel.get_interface(name)
	Check.equal("vessel after 30 s", name, after and after:get_name())
	Check.equal("vessels in the simulation", 1, vessel.get_count())
	if expected.restsOnWheels then
		Check.within("on its wheels after 30 s: height of the centre of mass (m)", 1.5, 3,
			v:get_altitude())
	end
end)
