-- A shipped scenario means in the simulator what it means in our host: one
-- simulated second in, the focus vessel's state is the one our host's trace
-- shows at the same moment. Each scenario's own script (made by
-- tests/realsim/prepare/shipped_scenarios) sets Shipped.scenario and
-- Shipped.trace, our host's samples around that second, and runs this file.
dofile("Script/Tests/checks.lua")

local deg = 180 / math.pi

-- The tolerances, and why. Both hosts now fly the same forces (the body
-- drag ignored beside airfoils, the control surfaces' rate, the hold
-- altitude's law); what still differs is the integrator (ours
-- semi-implicit Euler, the simulator's own scheme) and, on the ground, how
-- a landed vessel settles on new touchdown points. Each tolerance is what
-- those can make of one second; every other difference is a fault.
local tolerances = {
	-- In flight (AltitudeHold: 160 m/s at 3200 m, 27.5 t, on the hold): the
	-- two integrations of one second part by millimetres and millimetres a
	-- second; the tolerances leave a hundred times that.
	inFlight = {
		airspeed = 0.5,
		altitude = 0.5,
		pitch = 0.5, bank = 0.5, heading = 0.5,
		longitude = 2e-4, latitude = 2e-4,
		-- Both burn by the vacuum values: the second's burn of about 1 kg.
		fuel = 0.5,
	},
	-- On the ground (Demo, HardLanding: 27.5 t parked, engine off).
	onGround = {
		-- Both rest on the same springs, made for the aircraft's mass, but
		-- the simulator lets the first steps' new touchdown points settle
		-- where our host places the aircraft on them at once: within a
		-- second it is still a few centimetres and under a degree from
		-- rest, and its settling is its airspeed.
		altitude = 0.1, pitch = 1.5, airspeed = 0.5,
		-- Sinking on symmetric gear neither rolls nor turns it, nor moves it
		-- along the ground by more than a few metres.
		bank = 0.5, heading = 0.5, longitude = 2e-4, latitude = 2e-4,
		-- The engine is off: nothing burns.
		fuel = 0.5,
	},
}

-- What the simulator answers, by the trace's column names; the surface
-- values describe the end of the step (simulated time plus step).
local v = vessel.get_focusinterface()
local function measured()
	local h = v:get_handle()
	local equ = oapi.get_equpos(h)
	return {
		altitude_m = v:get_altitude(),
		airspeed_mps = v:get_airspeed(),
		pitch_deg = v:get_pitch() * deg,
		bank_deg = v:get_bank() * deg,
		heading_deg = oapi.get_heading(h) * deg,
		longitude_deg = equ.lng * deg,
		latitude_deg = equ.lat * deg,
		fuel_kg = v:get_totalpropellantmass(),
		contact = v:get_groundcontact(),
	}
end

local angles = { pitch_deg = true, bank_deg = true, heading_deg = true, longitude_deg = true }

-- An angle's difference from a reference, wrapped into -180 .. 180.
local function wrapped(a, reference)
	return (a - reference + 180) % 360 - 180 + reference
end

-- Our host's value at time t, between the two samples around it.
local function hostAt(t, column)
	local trace = Shipped.trace
	for i = 1, #trace - 1 do
		local a, b = trace[i], trace[i + 1]
		if a.time_s <= t and t <= b.time_s then
			if column == "contact" then return (t - a.time_s < b.time_s - t and a or b).contact == 1 end
			local after = angles[column] and wrapped(b[column], a[column]) or b[column]
			return a[column] + (after - a[column]) * (t - a.time_s) / (b.time_s - a.time_s)
		end
	end
	error(string.format("our host's trace holds no samples around %.4f s", t))
end

local checked = {
	{ "altitude (m)", "altitude_m", "altitude" },
	{ "airspeed (m/s)", "airspeed_mps", "airspeed" },
	{ "pitch (deg)", "pitch_deg", "pitch" },
	{ "bank (deg)", "bank_deg", "bank" },
	{ "heading (deg)", "heading_deg", "heading" },
	{ "longitude (deg)", "longitude_deg", "longitude" },
	{ "latitude (deg)", "latitude_deg", "latitude" },
	{ "fuel (kg)", "fuel_kg", "fuel" },
}

Check.run(Shipped.scenario .. " after 1 s", function()
	while oapi.get_simtime() + oapi.get_simstep() < 1 do proc.skip() end
	local t = oapi.get_simtime() + oapi.get_simstep()
	local sim = measured()
	local contact = hostAt(t, "contact")
	local tolerance = contact and tolerances.onGround or tolerances.inFlight
	TC.result(string.format("INFO %s: compared at %.4f s, %s", Shipped.scenario, t,
		contact and "on the ground" or "in flight"))
	for _, c in ipairs(checked) do
		local quantity, column, limit = c[1], c[2], tolerance[c[3]]
		local expected = hostAt(t, column)
		local value = angles[column] and wrapped(sim[column], expected) or sim[column]
		Check.near(quantity, expected, value, limit)
	end
	Check.equal("ground contact", contact, sim.contact)
end)
