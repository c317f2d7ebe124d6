-- The virtual cockpit: with the camera put in it the simulator calls
-- clbkLoadVC, and the aircraft's HUD text is drawn on the HUD of its
-- cockpit mesh. On a screenshot of the screen, HUD-green pixels stand where
-- our host's HUD picture of the same moment (made first, by the runner) has
-- the aircraft's text lines.
dofile("Script/Tests/checks.lua")

local v = vessel.get_focusinterface()
local name = os.getenv("REALSIM_SCENARIO")
-- The aircraft's text lines and where it draws them on the HUD surface.
local lines = { "KTS:0:128", "FT:194:128", "TRIM:5:230", "FLAPS:185:230", "THRUST:178:241",
	"VERTSPD:5:241" }

Check.run(v:get_classname() .. " virtual cockpit", function()
	-- From the scenario's start in the generic cockpit the simulator takes a
	-- request for the virtual cockpit only by way of a second in an outside
	-- view.
	Check.frames(5)
	oapi.set_cameramode({ mode = "track", trackmode = "relative", reldist = 3 })
	Check.frames(60)
	oapi.set_cameramode({ mode = "cockpit", cockpitmode = "vc", pos = 0 })
	Check.frames(5)
	oapi.set_hudmode(2)  -- surface
	Check.frames(60)
	local shot = "Scenarios/Tests/Saved/" .. name .. ".xwd"
	os.execute("xwd -root -silent -out " .. shot)
	local cam = v:get_cameraoffset()
	local command = string.format("python3 Script/Tests/hud_pixels.py %s %s %.9g %.9g %.9g %.9g %s",
		shot, "Scenarios/Tests/Host/" .. name .. "/hud.png", oapi.get_cameraaperture(), cam.x,
		cam.y, cam.z, table.concat(lines, " "))
	local pipe = io.popen(command .. " 2>&1")
	local found = 0
	for line in pipe:lines() do
		local label, hostPixels, lit = line:match("^(%S+) (%d+) (%d+) %d+$")
		if label then
			found = found + 1
			Check.atLeast("HUD text " .. label .. ": HUD-green screen pixels where our host draws its " ..
				tonumber(hostPixels) .. " pixels", math.max(1, tonumber(hostPixels)), tonumber(lit))
		else
			Check.equal("pixel comparison", "", line)
		end
	end
	pipe:close()
	Check.equal("text lines compared", #lines, found)
end)
