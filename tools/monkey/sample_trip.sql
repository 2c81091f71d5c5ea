-- The catalogue and trip the monkey plays with: people, ingredients in several measures (some in
-- named portions), menu items with lines and notes, meals, and a five-day trip with stops, meals,
-- menu items and guests. Names and notes carry accents, other scripts, quotes, backslashes and
-- colons, as users type them. For a copy of the empty template, run with the collation loaded.
BEGIN;
INSERT INTO People (id, name, appetite, notes) VALUES
  (1, 'Ann', 1.0, 'Vegetarian: no salami.'), (2, 'Ben O''Neill', 1.5, NULL), (3, 'Çağla', 0.8, 'Takes "extra" tea'),
  (4, 'Zoë', 1.2, NULL), (5, 'Søren \ Bo', 1.0, 'C:\Users\soren');
INSERT INTO Ingredients (id, name, def_measure, unit_measure, unit_measure_name, unit_measure_size, notes) VALUES
  (1, 'Rolled oats', 10, 0, '', 1, NULL), (2, 'Milk powder', 10, 0, '', 1, NULL), (3, 'Raisins', 10, 0, '', 1, NULL),
  (4, 'Pasta', 10, 0, '', 1, NULL), (5, 'Tomato sauce', 1, 1, 'cans', 400, 'One can: 400 ml'),
  (6, 'Salami', 10, 1, 'slices', 12, NULL), (7, 'Tortillas', 14, 0, '', 1, NULL),
  (8, 'Crème fraîche', 1, 0, '', 1, 'Keeps "two days" cool'), (9, 'Honey', 10, 0, '', 1, NULL),
  (10, 'Tea bags', 14, 0, '', 1, NULL), (11, 'Olive oil', 1, 0, '', 1, NULL), (12, 'Coffee', 6, 0, '', 1, NULL),
  (13, 'Eggs', 14, 0, '', 1, 'Pack in a hard box'), (14, 'Äpfel', 10, 1, 'pieces', 150, NULL),
  (15, '日本茶', 10, 0, '', 1, NULL), (16, 'Müsli \ crunchy', 10, 0, '', 1, NULL);
INSERT INTO Courses (id, name, feeds, notes) VALUES
  (1, 'Porridge', 2, 'Soak the oats overnight in a closed pot.'),
  (2, 'Pasta with sauce', 4, 'Salt the water; keep the sauce warm in its bag.'),
  (3, 'Wraps', 1, NULL), (4, 'Tea', 1, NULL), (5, 'Coffee', 1, 'Brew it strong: the "fluffy" filter goes first.'),
  (6, 'Scrambled eggs', 2, 'Whisk: 3 eggs \ person'), (7, 'Apfelmus à la Zoë', 3, NULL);
INSERT INTO CourseIngredients (course, ingredient, measure, amount, unit_measure) VALUES
  (1, 1, 10, 120, 0), (1, 2, 4, 2, 0), (1, 3, 10, 30, 0), (1, 9, 5, 0.25, 0), (1, 16, 10, 40, 0),
  (2, 4, 11, 0.5, 0), (2, 5, 2, 0.5, 0), (2, 11, 4, 2, 0),
  (3, 7, 14, 2, 0), (3, 6, 10, 4, 1), (3, 8, 1, 50, 0), (4, 10, 14, 1, 0), (4, 15, 10, 3, 0), (5, 12, 6, 8, 0),
  (6, 13, 14, 3.2, 0), (6, 2, 4, 1, 0), (7, 14, 10, 2.3, 1), (7, 9, 5, 1, 0);
INSERT INTO Meals (id, name, notes) VALUES
  (1, 'Trail breakfast', NULL), (2, 'Camp supper', 'Light the stove first: wind!'), (3, 'Trail lunch', NULL),
  (4, 'Frühstück "deluxe"', NULL);
INSERT INTO MealCourses (meal, course) VALUES (1, 1), (1, 5), (2, 2), (2, 4), (3, 3), (4, 6), (4, 7), (4, 5);
INSERT INTO Trips (id, name, location, trip_date, notes) VALUES
  (1, 'Lakes loop', 'Northern lakes', '2024-06-14', 'Permit: #4711'),
  (2, 'Söderåsen \ Kjölen', 'Skåne: "the ridge"', '2025-02-01', NULL);
INSERT INTO TripPeople (person, trip) VALUES (1, 1), (2, 1), (3, 1), (4, 1), (2, 2), (5, 2);
INSERT INTO TripDays (id, trip, day_num) VALUES (1, 1, 1), (2, 1, 2), (3, 1, 3), (4, 1, 4), (5, 1, 5), (6, 2, 1), (7, 2, 2);
INSERT INTO DayFoodStops (id, trip_day, food_stop) VALUES
  (1, 1, 4), (2, 1, 7), (3, 2, 1), (4, 2, 4), (5, 2, 7), (6, 3, 1), (7, 3, 4), (8, 3, 7), (9, 4, 1), (10, 4, 4),
  (11, 4, 7), (12, 5, 1), (13, 6, 7), (14, 7, 1);
INSERT INTO DayMeals (day_stop, meal) VALUES
  (1, 3), (2, 2), (3, 1), (4, 3), (5, 2), (6, 4), (7, 3), (8, 2), (9, 1), (10, 3), (11, 2), (12, 4), (13, 2), (14, 4);
INSERT INTO DayCourses (day_stop, course) VALUES (2, 4), (8, 5), (12, 7);
INSERT INTO MealPeople (person, day_stop)
  SELECT TripPeople.person, DayFoodStops.id FROM DayFoodStops
    JOIN TripDays ON TripDays.id = DayFoodStops.trip_day
    JOIN TripPeople ON TripPeople.trip = TripDays.trip;
COMMIT;
