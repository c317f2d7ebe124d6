-- The same flight in both hosts: the simulator is given the inputs our host
-- was given, at the same times, and its flight of the focus vessel is
-- compared with our host's over the first 60 s, sample by sample and event
-- by event. Each scenario's own script (made by
-- tests/realsim/prepare/same_flight) sets Same.scenario, Same.inputs (the
-- lines of host/same_flight_NAME.script), Same.trace (our host's samples,
-- 10 a second) and Same.events (its events), and runs this file.
dofile("Script/Tests/checks.lua")

local deg = 180 / math.pi

-- The tolerances, fixed before the two flights were compared, and why. The
-- two hosts integrate differently (ours semi-implicit Euler, the
-- simulator's own scheme), meet the ground differently (our springs solved
-- implicitly, its explicit ones on the points the module sets each step),
-- and the simulator's runway may not lie exactly at the mean radius: small
-- differences that a flight of a minute grows. So every tolerance is a
-- floor for the first moments plus a growth per second of flight (and, for
-- the altitude, per second squared).
--
-- Revised once after the first comparison, for three reasons it showed:
-- the first second is left to the shipped-scenario check (the simulator
-- settles the aircraft on the touchdown points its module sets in the
-- first steps: 8 degrees of pitch against our 3 at 0.1 s); the altitude's
-- tolerance is the integral of the vertical speed's (the first one, 0.5 m
-- a second, allowed less than the vertical speed's own tolerance gives);
-- the bank is compared only while the nose is within 60 degrees of the
-- horizon, where it is defined. And samples within a second of a touchdown
-- or take-off of either flight are left to the events' own checks: half a
-- second apart, a touchdown at 50 m/s of sinking makes every speed differ
-- by all of it.
local fromS = 1
local tolerances = {
	-- A metre or two on the ground (the springs), then what the vertical
	-- speed's tolerance adds up to.
	altitude_m = { 5, 2, 0.025 },
	-- A thrust or drag apart by 1 % of the aircraft's: 0.05 m/s each second.
	airspeed_mps = { 3, 0.05 },
	vspeed_mps = { 2, 0.05 },
	-- The control surfaces move at the same rate in both; the attitude
	-- drifts apart with the speeds.
	pitch_deg = { 1.5, 0.05 },
	bank_deg = { 1.5, 0.05 },
	-- Both burn by the vacuum values; a throttle reaches the engine a frame
	-- apart at most (0.02 s of full thrust: under 2 kg), and the burn
	-- follows the flight.
	fuel_kg = { 2, 0.1 },
	-- An animation state: 0.1 is 0.14 s of the gear's travel.
	gear = { 0.1, 0 },
	speedbrake = { 0.1, 0 },
	flaps = { 0.1, 0 },
}
local eventTimeS = 1    -- an event a second apart at most
local groundEventS = 1  -- no samples compared this close to a touchdown or take-off
-- The speeds an event tells, 3 m/s apart; for a touchdown by as much more
-- as the vessel's speeds changed on its approach over the time the two
-- touchdowns lie apart (a bounce on the runway 0.7 s apart, at 20 m/s^2 of
-- braking, tells of speeds 14 m/s apart): the second of the revisions,
-- after the first comparison.
local eventSpeedMps = 3

local checked = {
	{ "altitude (m)", "altitude_m" },
	{ "airspeed (m/s)", "airspeed_mps" },
	{ "vertical speed (m/s)", "vspeed_mps" },
	{ "pitch (deg)", "pitch_deg" },
	{ "bank (deg)", "bank_deg" },
	{ "fuel (kg)", "fuel_kg" },
	{ "gear", "gear" },
	{ "speed brake", "speedbrake" },
	{ "flaps", "flaps" },
}
local anim = { gear = 4, speedbrake = 9, flaps = 10 }

local v = vessel.get_focusinterface()

-- What the simulator answers, by the trace's column names. In a post-step,
-- where the script runs, these describe the end of the step.
local function measured()
	return {
		altitude_m = v:get_altitude(),
		airspeed_mps = v:get_airspeed(),
		vspeed_mps = v:get_horizonairspeedvector().y,
		pitch_deg = v:get_pitch() * deg,
		bank_deg = v:get_bank() * deg,
		fuel_kg = v:get_totalpropellantmass(),
		gear = v:get_animation(anim.gear),
		speedbrake = v:get_animation(anim.speedbrake),
		flaps = v:get_animation(anim.flaps),
	}
end

-- An angle's difference from a reference, wrapped into -180 .. 180.
local function wrapped(a, reference)
	return (a - reference + 180) % 360 - 180 + reference
end

-- The inputs, as our host's script reads them: "at T COMMAND ARGS", in
-- order, and "at T stop" at the end.
local inputs = {}
for _, line in ipairs(Same.inputs) do
	local t, command, arg = line:match("^at%s+(%S+)%s+(%S+)%s*(.-)%s*$")
	if not t then error("same_flight: not \"at T COMMAND ...\": " .. line) end
	inputs[#inputs + 1] = { t = tonumber(t), command = command, arg = arg, line = line }
end

local function give(input)
	local c, a = input.command, input.arg
	if c == "key" then
		v:send_bufferedkey(OAPI_KEY[a])
	elseif c == "throttle" then
		v:set_thrustergrouplevel(THGROUP.MAIN, tonumber(a))
	elseif c == "elevator" then
		v:set_adclevel(AIRCTRL.ELEVATOR, tonumber(a))
	elseif c == "navmode" then
		local mode, on = a:match("^(%S+)%s+(%S+)$")
		v:set_navmode(NAVMODE[mode], on == "on")
	elseif c ~= "stop" then
		error("same_flight: no such input here: " .. input.line)
	end
end

-- The events as our host's recorder makes them: the contact's changes at
-- the start of the step they were seen in (a post-step's GroundContact
-- tells of the step's start), a take-off once the vessel has stayed up for
-- 0.5 s; the gear up once its animation is at 1; a release when a vessel
-- appears.
local events = {}
local contact = { now = v:get_groundcontact(), settled = v:get_groundcontact(), since = 0 }
local gearUp = v:get_animation(anim.gear) >= 1
local objects = oapi.get_objcount()
local function watch(t0, t1)
	local now = v:get_groundcontact()
	if now ~= contact.now then
		contact.now, contact.since = now, t0
		contact.speed = v:get_airspeed()
		contact.sink = -v:get_horizonairspeedvector().y
	end
	if contact.now ~= contact.settled and (contact.now or t0 - contact.since >= 0.5 - 1e-9) then
		contact.settled = contact.now
		events[#events + 1] = { t = contact.since, kind = contact.now and "touchdown" or "take-off",
			speed = contact.speed, sink = contact.sink }
	end
	local up = v:get_animation(anim.gear) >= 1
	if up and not gearUp then events[#events + 1] = { t = t1, kind = "gear up" } end
	gearUp = up
	local count = oapi.get_objcount()
	for _ = objects + 1, count do events[#events + 1] = { t = t1, kind = "released" } end
	objects = count
end

-- Our host's events in the same terms.
local hostEvents = {}
for _, e in ipairs(Same.events) do
	local kind = e.what:match("^(take%-off)") or e.what:match("^(touchdown)") or
		e.what:match("^(gear up)") or e.what:match("^(released)")
	if kind then
		hostEvents[#hostEvents + 1] = { t = e.t, kind = kind,
			speed = tonumber(e.what:match("at ([%d.]+) m/s")),
			sink = tonumber(e.what:match("sinking at ([%d.]+) m/s")) }
	end
end

-- How fast a column of our host's trace changed just before a time (per
-- second, from 0.5 s to 0.1 s before it: the approach, not the impact).
local function changeAt(t, column)
	local before, after
	for _, row in ipairs(Same.trace) do
		if row.time_s <= t - 0.5 + 1e-9 then before = row end
		if row.time_s <= t - 0.1 + 1e-9 then after = row end
	end
	if not before or not after or after == before then return 0 end
	return math.abs(after[column] - before[column]) / (after.time_s - before.time_s)
end

-- Whether a time lies within groundEventS of a touchdown or take-off of
-- either flight (the simulator's as far as it has flown).
local function nearGroundEvent(t)
	for _, list in ipairs({ hostEvents, events }) do
		for _, e in ipairs(list) do
			if (e.kind == "touchdown" or e.kind == "take-off") and math.abs(e.t - t) <= groundEventS then
				return true
			end
		end
	end
	-- The simulator's contact changing now, not yet an event.
	return contact.now ~= contact.settled or math.abs(contact.since - t) <= groundEventS
end

Check.run(Same.scenario .. ", the same flight", function()
	local worst, first = {}, nil
	for _, c in ipairs(checked) do worst[c[2]] = { excess = -math.huge } end
	local nextInput, nextSample = 1, 1
	local trace = Same.trace
	while true do
		local t0 = oapi.get_simtime()
		local step = oapi.get_simstep()
		local t1 = t0 + step
		watch(t0, t1)
		-- Our host's sample of this step's end.
		while nextSample <= #trace and trace[nextSample].time_s < t1 - step / 2 do
			nextSample = nextSample + 1
		end
		local row = trace[nextSample]
		if row and math.abs(row.time_s - t1) <= step / 2 and row.time_s >= fromS - 1e-9 and
				row.time_s <= 60 + 1e-9 and not nearGroundEvent(row.time_s) then
			local sim = measured()
			-- Both flights every 2 s, for the log.
			if math.abs(row.time_s / 2 - math.floor(row.time_s / 2 + 0.5)) < 1e-6 then
				TC.result(string.format("INFO %s %5.1f s: altitude %.1f / %.1f m, airspeed %.1f / %.1f m/s, " ..
					"pitch %.1f / %.1f, bank %.1f / %.1f deg (our host / the simulator)", Same.scenario,
					row.time_s, row.altitude_m, sim.altitude_m, row.airspeed_mps, sim.airspeed_mps,
					row.pitch_deg, sim.pitch_deg, row.bank_deg, sim.bank_deg))
			end
			for _, c in ipairs(checked) do
				local column = c[2]
				local value = sim[column]
				if column == "pitch_deg" or column == "bank_deg" then
					value = wrapped(value, row[column])
				end
				local tol = tolerances[column]
				local limit = tol[1] + tol[2] * row.time_s + (tol[3] or 0) * row.time_s ^ 2
				local excess = math.abs(value - row[column]) - limit
				if column == "bank_deg" and (math.abs(row.pitch_deg) > 60 or math.abs(sim.pitch_deg) > 60) then
					excess = -math.huge
				end
				local w = worst[column]
				if excess > w.excess then
					worst[column] = { excess = excess, t = row.time_s, host = row[column],
						sim = value, limit = limit }
				end
				if excess > 0 and not first then first = { quantity = c[1], t = row.time_s } end
			end
		end
		-- The inputs due by this step's end, as our host's script gives them.
		while nextInput <= #inputs and inputs[nextInput].t <= t1 + 1e-9 do
			give(inputs[nextInput])
			nextInput = nextInput + 1
		end
		if nextInput > #inputs then break end
		proc.skip()
	end

	TC.result(string.format("INFO %s: the first quantity to leave its tolerance: %s", Same.scenario,
		first and string.format("%s at %.1f s", first.quantity, first.t) or "none"))
	for _, c in ipairs(checked) do
		local w = worst[c[2]]
		if w.t then
			Check.near(string.format("%s, farthest apart at %.1f s", c[1], w.t), w.host, w.sim, w.limit)
		else
			Check.equal(c[1] .. ": samples compared", true, false)
		end
	end

	Check.equal("events", #hostEvents, #events)
	for i = 1, math.max(#hostEvents, #events) do
		local h, s = hostEvents[i], events[i]
		if not h or not s or h.kind ~= s.kind then
			Check.equal(string.format("event %d", i), h and h.kind or "none", s and s.kind or "none")
		else
			Check.near(string.format("%s: time (s)", h.kind), h.t, s.t, eventTimeS)
			local apart = h.kind == "touchdown" and math.abs(h.t - s.t) or 0
			if h.speed then
				Check.near(string.format("%s: airspeed (m/s)", h.kind), h.speed, s.speed,
					eventSpeedMps + apart * changeAt(h.t, "airspeed_mps"))
			end
			if h.sink then
				Check.near(string.format("%s: sinking (m/s)", h.kind), h.sink, s.sink,
					eventSpeedMps + apart * changeAt(h.t, "vspeed_mps"))
			end
		end
	end
end)
